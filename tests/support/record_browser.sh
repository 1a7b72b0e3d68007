#!/bin/sh
# Stands in for the web browser in tests (named in Wine's WineBrowser "Browsers"): it only notes
# each address it is asked to open, one per line, in the test's work folder.
printf '%s\n' "$*" >> "${QZ_TEST_WORK:?}/browser.log"
