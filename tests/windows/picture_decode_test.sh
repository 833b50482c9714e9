#!/usr/bin/env bash
# Has picture_test save the pictures of Copy picture for a few symbols, then check_pictures.py
# read them with zbar and zxing-cpp, measure them and have LibreOffice Draw import the metafiles.
#   picture_decode_test.sh picture_test.exe FOLDER
# Runs in the Wine session and display of scripts/test.sh.
set -euo pipefail
here=$(dirname "$0")
source "$here/../../scripts/wine-session.sh"
program=$1
folder=$2
rm -rf "$folder"
mkdir -p "$folder"
CODBAR_PICTURE_DIR=$(winepath -w "$folder") \
    wine "$program" --gtest_also_run_disabled_tests \
    --gtest_filter=PictureTest.DISABLED_SavesThePicturesForTheDecoders
/usr/bin/python3 "$here/check_pictures.py" "$folder"
