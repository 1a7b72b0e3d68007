#!/bin/bash
# The base prefixes' stamp changes with either Wine loader's version, and only then: an upgraded
# Wine makes new base prefixes instead of reusing the old ones.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/support/wine64.sh"
. "$here/support/prefix_stamp.sh"
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\necho "wine-0.1 (an upgrade)"\n' > "$fake/wine"
chmod +x "$fake/wine"
stamp=$(qz_prefix_stamp "$here/make_base_prefix.sh" plain)
fail=0
[ "$stamp" = "$(qz_prefix_stamp "$here/make_base_prefix.sh" plain)" ] || { echo "FAIL: the stamp is not stable"; fail=1; }
[ "$stamp" != "$(qz_prefix_stamp "$here/make_base_prefix.sh" plain-120dpi)" ] || { echo "FAIL: the variant is not in the stamp"; fail=1; }
[ "$stamp" != "$(PATH=$fake:$PATH qz_prefix_stamp "$here/make_base_prefix.sh" plain)" ] ||
  { echo "FAIL: another wine leaves the stamp as it was"; fail=1; }
[ "$stamp" != "$(QZ_WINE64=$fake/wine qz_prefix_stamp "$here/make_base_prefix.sh" plain)" ] ||
  { echo "FAIL: another 64-bit loader leaves the stamp as it was"; fail=1; }
echo "stamp: $stamp"
[ $fail = 0 ] && echo "ok: the stamp follows the scripts, the variant and both Wine loaders"
exit $fail
