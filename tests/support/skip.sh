# Sourced by the end-to-end scripts.
#
# skip_or_fail SENTENCE: ends the script as skipped (exit 77, which CTest
# reads as skipped) where the machine lacks something; under CI=true, where
# every tool is installed, the same thing is a failure.
skip_or_fail() {
  case "${CI:-}" in
    [Tt][Rr][Uu][Ee] | 1)
      echo "FAIL: $* (CI=true, where every tool is installed)" >&2
      exit 1
      ;;
  esac
  echo "skipped: $*"
  exit 77
}
