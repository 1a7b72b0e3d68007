# Sourced by tests/make_base_prefix.sh (after support/wine64.sh). qz_prefix_stamp <script>
# <variant> prints what a base prefix is kept by: the scripts that make it, its variant and the
# versions of both Wine loaders. A prefix that an older Wine made would be upgraded again at the
# first start in every copy, slowly and not as a new one is made.
qz_prefix_stamp() {
  local scripts
  scripts=$(sha1sum "$1" "${BASH_SOURCE[0]}" | cut -d' ' -f1 | tr '\n' ' ')
  echo "$scripts$2 $(wine --version 2>&1) $("$(qz_wine64)" --version 2>&1)"
}
