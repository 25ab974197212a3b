# Sourced by the scripts: their command-line conventions, the same as the
# tools'. The script sets `usage` (its usage text) first, and `top` (the
# source tree) when it does not stand in scripts/. -h and --help print
# the usage on standard output, --version the script's name and the
# project's version (from the top CMakeLists.txt, where it is defined once),
# each with status 0; a usage error is one line on standard error, naming
# the problem and pointing at --help, with status 125.
me=${0##*/}
command_line_top=${top:-$(cd "$(dirname "$0")/.." && pwd)}

project_version() {
  sed -n 's/^project(veldrin VERSION \([0-9.]*\).*/\1/p' "$command_line_top/CMakeLists.txt"
}

# Answers the first word that asks for help or the version, up to "--".
answer_help_or_version() {
  for word in "$@"; do
    case $word in
      --) return 0 ;;
      -h|--help) printf '%s\n' "$usage"; exit 0 ;;
      --version) echo "$me $(project_version)"; exit 0 ;;
    esac
  done
}

usage_error() {
  echo "$me: $1; try '$0 --help'" >&2
  exit 125
}

# For a script that takes no options of its own: help and version, then a
# usage error for any other word that begins with "-".
refuse_other_options() {
  answer_help_or_version "$@"
  for word in "$@"; do
    case $word in
      --) return 0 ;;
      -?*) usage_error "unknown option $word" ;;
    esac
  done
}

# For a script whose words go to cmake's configure step: help and version,
# then a usage error for a word that is no cache setting (-D, -U) or
# generator (-G).
refuse_non_cmake_options() {
  answer_help_or_version "$@"
  for word in "$@"; do
    case $word in
      -D?*|-U?*|-G?*) ;;
      *) usage_error "$word is not a cmake setting (-DNAME=VALUE, -UNAME or -GGENERATOR)" ;;
    esac
  done
}
