# Sourced by the scripts that fetch from Debian: the mirror and the release of this machine's own
# package sources (one-line or deb822 form), as debian_mirror and debian_suite.
debian_mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
                  /etc/apt/sources.list.d/*.sources 2>/dev/null |
                  grep -oE 'https?://[^ ]*/debian/?( |$)' | head -n1 | tr -d ' ' || true)
debian_mirror=${debian_mirror:-http://deb.debian.org/debian}
debian_mirror=${debian_mirror%/}
debian_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$debian_suite" ]; then
  echo "no VERSION_CODENAME in /etc/os-release" >&2
  exit 1
fi
