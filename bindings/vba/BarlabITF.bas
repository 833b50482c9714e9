Attribute VB_Name = "BarlabITF"
' BarlabITF 2.00: Interleaved 2 of 5 (ITF) and ITF-14 code strings for the Barlab ITF fonts,
' as worksheet functions for Excel and LibreOffice Calc and as functions for Access reports and
' Word or Excel macros. Pure VBA: no DLL to install or trust, the same on Windows and on Mac.
'
'   =ITF(A2)             the code string of an even number of digits, as they are
'   =ITF(A2; TRUE)       the same with the check digit appended (an odd number of digits)
'   =ITF14Code(A2)       the ITF-14 of a GTIN-8, GTIN-12, GTIN-13 or GTIN-14 (its check digit
'                        included and verified), as itfcode --gtin makes it
'   =ITF14Code(A2; 1)    the same with indicator digit 1, the packaging level
'   =GTIN14(A2; [1])     the GTIN-14 itself, for the clear text under the bars
'   =CheckDigit(A2)      the modulo-10 check digit (weight 3 on the rightmost digit)
'   =ITFError(A2; "gtin"; [1])   why a text is refused, "" when it is not ("plain", "check")
'
' Set the code string in a Barlab ITF font. Input that is refused gives the error value #VALUE!,
' never a code string; ITFError says why, in itfcode's words. An empty cell gives "". A number
' is taken as its digits only where leading zeros do not matter (GTINs, check digits): for
' ITF(), type the digits as text.
'
' Written by bindings/vba/make_vba_module.py from the encoder's tables: do not edit, run it again.
Option Explicit

Private Const START_CODE As Long = 201
Private Const STOP_CODE As Long = 202
Private Const GTIN14_DIGITS As Long = 14
Private Const MAX_INDICATOR As Long = 8
Private mPairCodes As Variant
Private mCalcValueError As Variant

' The character code of each pair value 00-99.
Private Sub LoadTables()
    If IsEmpty(mPairCodes) Then
        mPairCodes = Array( _
            33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, _
            53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, _
            73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, _
            93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, _
            113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 195, 196, 197, 198, 199, 200)
    End If
End Sub

Public Function ITF(ByVal Digits As Variant, Optional ByVal CheckDigit As Variant) As Variant
    Dim reason As String, code As String
    If IsMissing(CheckDigit) Then CheckDigit = Empty
    reason = Encode(CellValue(Digits), IIf(Flag(CellValue(CheckDigit)), "check", "plain"), Empty, code)
    If reason = "" Then ITF = code Else ITF = Refused()
End Function

Public Function ITF14Code(ByVal Gtin As Variant, Optional ByVal Indicator As Variant) As Variant
    Dim reason As String, code As String
    If IsMissing(Indicator) Then Indicator = Empty
    reason = Encode(CellValue(Gtin), "gtin", CellValue(Indicator), code)
    If reason = "" Then ITF14Code = code Else ITF14Code = Refused()
End Function

Public Function GTIN14(ByVal Gtin As Variant, Optional ByVal Indicator As Variant) As Variant
    Dim reason As String, text As String, digits14 As String, column As Long
    If IsMissing(Indicator) Then Indicator = Empty
    reason = TextOf(CellValue(Gtin), True, text)
    If reason = "" And text <> "" Then
        reason = MakeGtin14(text, CellValue(Indicator), digits14, column, VarType(CellValue(Gtin)) <> vbString)
    End If
    If reason = "" And text <> "" Then GTIN14 = digits14 Else GTIN14 = Refused()
End Function

Public Function CheckDigit(ByVal Digits As Variant) As Variant
    Dim reason As String, text As String, column As Long
    reason = TextOf(CellValue(Digits), True, text)
    If reason = "" Then reason = NonDigit(text, column)
    If reason = "" And text <> "" Then CheckDigit = CLng(CheckDigitOf(text)) Else CheckDigit = Refused()
End Function

' Why ITF (mode "plain" or "check"), ITF14Code ("gtin"), GTIN14 ("gtin14") or CheckDigit
' ("checkdigit") refuses `Value`, as "column 3: 'a' is not a digit 0-9"; "" when it does not.
Public Function ITFError(ByVal Value As Variant, Optional ByVal Mode As Variant, _
                         Optional ByVal Indicator As Variant) As String
    Dim m As String, code As String, text As String, digits14 As String, column As Long
    Dim reason As String, given As Variant, level As Variant
    ' A missing argument handed on to another function is an error in LibreOffice: Empty is not.
    If IsMissing(Indicator) Then level = Empty Else level = CellValue(Indicator)
    If IsMissing(Mode) Then m = "plain" Else m = LCase(CStr(CellValue(Mode)))
    ' Assigned to a Variant that holds a Range, Calc's Basic sets the Range's value: new names.
    given = CellValue(Value)
    Select Case m
    Case "plain", "check", "gtin"
        column = -1
        reason = Encode(given, m, level, code, column)
    Case "gtin14", "checkdigit"
        reason = TextOf(given, True, text)
        If reason = "" And text = "" Then
            reason = "no digits"
        ElseIf reason = "" And m = "gtin14" Then
            reason = MakeGtin14(text, level, digits14, column, VarType(given) <> vbString)
        ElseIf reason = "" Then
            reason = NonDigit(text, column)
        End If
    Case Else
        reason = "mode '" & m & "' is none of plain, check, gtin, gtin14 and checkdigit"
    End Select
    If reason <> "" And column > 0 Then reason = "column " & column & ": " & reason
    ITFError = reason
End Function

' ---- The rules, as itfcode checks a line ----

' Checks `value` in `mode` and writes its code string to `code`; returns the reason it is
' refused, or "". `column` gets where (0 for the whole text).
Private Function Encode(ByVal value As Variant, ByVal mode As String, ByVal indicator As Variant, _
                        ByRef code As String, Optional ByRef column As Long) As String
    Dim text As String, reason As String, count As Long, digits14 As String
    column = 0
    code = ""
    reason = TextOf(value, mode = "gtin", text)
    If reason <> "" Or text = "" Then
        Encode = reason
        Exit Function
    End If
    If mode = "gtin" Then
        reason = MakeGtin14(text, indicator, digits14, column, VarType(value) <> vbString)
        If reason = "" Then code = CodeString(digits14)
        Encode = reason
        Exit Function
    End If
    If Not IsEmpty(indicator) Then
        Encode = "the indicator is for ITF14Code and GTIN14: it puts a GTIN-8, -12 or -13 into a GTIN-14"
        Exit Function
    End If
    reason = NonDigit(text, column)
    If reason <> "" Then
        Encode = reason
        Exit Function
    End If
    count = Len(text)
    If mode = "check" Then
        If count Mod 2 = 0 Then
            Encode = DigitCount(count) & " and the check digit make an odd number: ITF takes pairs"
            Exit Function
        End If
        text = text & CheckDigitOf(text)
    ElseIf count Mod 2 <> 0 Then
        ' 13 digits are most often a GTIN-13, which a check digit would make another product.
        If count = 13 Then
            Encode = DigitCount(count) & ", an odd number: ITF takes pairs (--gtin for a " & _
                     "GTIN-13; --itf14 for 13 digits without their check digit)"
        Else
            Encode = DigitCount(count) & ", an odd number: ITF takes pairs (--check adds a digit)"
        End If
        Exit Function
    End If
    code = CodeString(text)
End Function

' The GTIN-14 of a GTIN-8, -12, -13 or -14 with its check digit, as itfcode --gtin makes it.
' `fromNumber`: the digits are a number cell's, which has lost any zeros the GTIN began with.
Private Function MakeGtin14(ByVal gtin As String, ByVal indicator As Variant, _
                            ByRef digits14 As String, ByRef column As Long, _
                            Optional ByVal fromNumber As Boolean) As String
    Dim reason As String, count As Long, expected As String, given As String, level As Long
    reason = NonDigit(gtin, column)
    If reason <> "" Then
        MakeGtin14 = reason
        Exit Function
    End If
    count = Len(gtin)
    column = 0
    If count <> 8 And count <> 12 And count <> 13 And count <> 14 Then
        MakeGtin14 = DigitCount(count) & ": a GTIN has 8, 12, 13 or 14 digits, its check digit included"
        ' A GTIN-12 of a UPC-A begins with 0 most often, which a number cell drops.
        If fromNumber And count < GTIN14_DIGITS Then
            MakeGtin14 = MakeGtin14 & " (a number, whose leading zeros a cell drops: type the " & _
                         "digits as text)"
        End If
        Exit Function
    End If
    level = -1
    If Not IsEmpty(indicator) Then
        reason = IndicatorOf(indicator, level)
        If reason <> "" Then
            MakeGtin14 = reason
            Exit Function
        End If
        If count = GTIN14_DIGITS Then
            MakeGtin14 = "a GTIN-14 has its own indicator digit: an indicator is only for a " & _
                         "GTIN-8, GTIN-12 or GTIN-13"
            Exit Function
        End If
    End If
    expected = CheckDigitOf(Left(gtin, count - 1))
    given = Right(gtin, 1)
    If given <> expected Then
        column = count
        MakeGtin14 = "check digit '" & given & "' of the GTIN-" & count & " is wrong, expected '" & _
                     expected & "'"
        Exit Function
    End If
    ' Right-justified in 14 digits: the check digit keeps its weight, so it stays valid.
    digits14 = String(GTIN14_DIGITS - count, "0") & gtin
    If level >= 0 Then
        digits14 = CStr(level) & Mid(digits14, 2, GTIN14_DIGITS - 2)
        digits14 = digits14 & CheckDigitOf(digits14)
    End If
End Function

' An indicator cell: a whole number or one digit as text, 0-8.
Private Function IndicatorOf(ByVal indicator As Variant, ByRef level As Long) As String
    If VarType(indicator) = vbString Then
        If Len(indicator) = 1 And indicator >= "0" And indicator <= "9" Then
            level = CLng(indicator)
        Else
            IndicatorOf = "the indicator takes one digit 0-8, the packaging level; got '" & indicator & "'"
            Exit Function
        End If
    ElseIf IsNumeric(indicator) And VarType(indicator) <> vbBoolean Then
        If indicator <> Int(indicator) Or indicator < 0 Or indicator > 9 Then
            IndicatorOf = "the indicator takes one digit 0-8, the packaging level; got " & CStr(indicator)
            Exit Function
        End If
        level = CLng(indicator)
    Else
        IndicatorOf = "the indicator takes one digit 0-8, the packaging level"
        Exit Function
    End If
    If level > MAX_INDICATOR Then IndicatorOf = "the indicator is a digit 0-8, not " & level
End Function

' The text of a cell or an argument. A number is its digits only where `numberTaken`.
Private Function TextOf(ByVal value As Variant, ByVal numberTaken As Boolean, ByRef text As String) As String
    text = ""
    If IsError(value) Then
        TextOf = "the cell holds an error value"
    ElseIf IsEmpty(value) Or IsNull(value) Then
        text = ""
    ElseIf VarType(value) = vbString Then
        text = value
    ElseIf IsArray(value) Then
        TextOf = "a range of cells: give one cell"
    ElseIf VarType(value) = vbBoolean Then
        TextOf = "a logical value, not digits"
    ElseIf IsNumeric(value) Then
        If Not numberTaken Then
            TextOf = "a number, whose leading zeros a cell drops: type the digits as text"
        ElseIf value < 0 Or value <> Int(value) Or value >= 1E+15 Then
            TextOf = "a number that is not a whole number of up to 15 digits: type the digits as text"
        Else
            text = Format(value, "0")
        End If
    Else
        TextOf = "not digits: type the digits as text"
    End If
End Function

' The first character of `text` that is no digit 0-9, named as itfcode names it, or "".
Private Function NonDigit(ByVal text As String, ByRef column As Long) As String
    Dim i As Long, c As String, nuls As Long
    For i = 1 To Len(text)
        c = Mid(text, i, 1)
        If c < "0" Or c > "9" Then
            column = i
            NonDigit = DescribeCharacter(text, i) & " is not a digit 0-9"
            If c = Chr(0) Then
                For i = 1 To Len(text)
                    If Mid(text, i, 1) = Chr(0) Then nuls = nuls + 1
                Next i
                If Len(text) >= 4 And 2 * nuls + 1 >= Len(text) Then
                    NonDigit = NonDigit & " (the input looks like UTF-16 without its byte-order " & _
                               "mark: save it as UTF-8, or as UTF-16 with the mark)"
                End If
            End If
            Exit Function
        End If
    Next i
    column = 0
End Function

' The character at `position` as itfcode names it: 'a', U+0009 (control), or the character
' and its code point for any other (U+00E9).
Private Function DescribeCharacter(ByVal text As String, ByVal position As Long) As String
    Dim unit As Long, low As Long, codePoint As Long, shown As String
    unit = AscW(Mid(text, position, 1)) And &HFFFF&
    codePoint = unit
    shown = Mid(text, position, 1)
    If unit >= &HD800& And unit <= &HDBFF& And position < Len(text) Then
        low = AscW(Mid(text, position + 1, 1)) And &HFFFF&
        If low >= &HDC00& And low <= &HDFFF& Then
            codePoint = &H10000 + (unit - &HD800&) * &H400& + (low - &HDC00&)
            shown = Mid(text, position, 2)
        End If
    End If
    If codePoint >= &HD800& And codePoint <= &HDFFF& Then
        codePoint = &HFFFD&
        shown = ChrW(&HFFFD&)
    End If
    If codePoint < &H20& Or (codePoint >= &H7F& And codePoint < &HA0&) Then
        DescribeCharacter = CodePointName(codePoint) & " (control)"
    ElseIf codePoint < &H80& Then
        DescribeCharacter = "'" & shown & "'"
    Else
        DescribeCharacter = "'" & shown & "' (" & CodePointName(codePoint) & ")"
    End If
End Function

Private Function CodePointName(ByVal codePoint As Long) As String
    Dim digits As String
    digits = Hex(codePoint)
    If Len(digits) < 4 Then digits = String(4 - Len(digits), "0") & digits
    CodePointName = "U+" & digits
End Function

Private Function DigitCount(ByVal count As Long) As String
    If count = 1 Then DigitCount = "1 digit" Else DigitCount = count & " digits"
End Function

' The modulo-10 check digit, weight 3 on the rightmost digit, then 1, 3, 1... leftwards.
Private Function CheckDigitOf(ByVal digits As String) As String
    Dim i As Long, sum As Long, weight As Long
    weight = 3
    For i = Len(digits) To 1 Step -1
        sum = sum + weight * (AscW(Mid(digits, i, 1)) - 48)
        weight = 4 - weight
    Next i
    CheckDigitOf = CStr((10 - sum Mod 10) Mod 10)
End Function

' The code string of an even number of digits: start, one character a pair, stop.
Private Function CodeString(ByVal digits As String) As String
    Dim i As Long, code As String
    LoadTables
    code = ChrW(START_CODE)
    For i = 1 To Len(digits) Step 2
        code = code & ChrW(mPairCodes(CLng(Mid(digits, i, 2))))
    Next i
    CodeString = code & ChrW(STOP_CODE)
End Function

Private Function Flag(ByVal value As Variant) As Boolean
    If IsEmpty(value) Then
        Flag = False
    Else
        Flag = CBool(value)
    End If
End Function

' The value of an argument. A formula's reference to a cell comes as a Range object (in Calc
' always, in Excel to a Variant parameter): its value, or an array for a range of cells. (Calc's
' Basic reads `.Value` of a Variant parameter as an object access on every path: through an
' Object variable it does not.)
Private Function CellValue(ByVal argument As Variant) As Variant
    Dim cell As Object
    If IsObject(argument) Then
        Set cell = argument
        If cell Is Nothing Then CellValue = Empty Else CellValue = cell.Value
    Else
        CellValue = argument
    End If
End Function

' What a refused input gives: the error value #VALUE!. Calc shows an error value returned by a
' Basic function as its text, "Error 2015", but takes a number that is its own #VALUE! (a NaN
' carrying error number 519) as that error; Basic makes such a number only from its bytes, read
' back from a pipe. Calc's Basic knows none of Excel's VBA6 and VBA7 and so runs the #Else.
Private Function Refused() As Variant
#If VBA6 Or VBA7 Or Mac Then
    Refused = CVErr(2015)
#Else
    Dim pipe As Object, writer As Object, reader As Object
    If IsEmpty(mCalcValueError) Then
        pipe = CreateUnoService("com.sun.star.io.Pipe")
        writer = CreateUnoService("com.sun.star.io.DataOutputStream")
        writer.setOutputStream(pipe)
        reader = CreateUnoService("com.sun.star.io.DataInputStream")
        reader.setInputStream(pipe)
        writer.writeLong(&H7FF80000)
        writer.writeLong(519)
        writer.closeOutput()
        mCalcValueError = reader.readDouble()
        reader.closeInput()
    End If
    Refused = mCalcValueError
#End If
End Function
