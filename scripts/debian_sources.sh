# Sourced by setup.sh and setup-windows.sh: the deb-src entry that
# `apt-get source` needs, for the libraries the build compiles from Debian's
# source packages (cpp-httplib on both systems; libdeflate and pugixml
# for Windows).

# Whether apt has any deb-src entry.
has_sources() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/ >/dev/null
}

# The mirror of the first "deb" entry, in either format of apt's sources.
first_mirror() {
  local uri
  uri=$(awk '/^[[:space:]]*deb[[:space:]]/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n1 || true)
  if [ -z "$uri" ]; then
    uri=$(awk '/^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
               deb && /^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null |
      head -n1 || true)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# Adds a deb-src entry for the first mirror (as root).
add_sources() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "Adding a deb-src entry for $(first_mirror) $codename"
  cat >/etc/apt/sources.list.d/morvane-deb-src.sources <<SOURCES
Types: deb-src
URIs: $(first_mirror)
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
}
