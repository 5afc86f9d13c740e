# Debian source packages through a private apt state, sourced by the scripts that build from
# Debian's sources. The source entries mirror the machine's own binary entries, so the system's
# configuration stays as it is. Needs $cache.
apt_state=$cache/apt-src
mkdir -p "$apt_state/parts" "$apt_state/lists/partial"
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e $f ]] || continue
    awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[ \t]*deb([ \t]|\n|$)/ {
      gsub(/(^|\n)#[^\n]*/, ""); sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' "$f"
  done
} > "$apt_state/parts/deb-src.sources"
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e $f ]] && grep -E '^deb[[:space:]]' "$f" | sed 's/^deb /deb-src /' || true
  done
} > "$apt_state/parts/deb-src.list"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_state/parts"
          -o "Dir::State::Lists=$apt_state/lists")
apt_sources_updated=0

# fetch_source DIR PACKAGE: unpacks PACKAGE's newest source in DIR. The security archive's
# source pool may be out of reach while its binaries are not; then the release's own source of
# the same upstream version is used, and the line says so.
fetch_source() {
  if ((!apt_sources_updated)); then
    apt-get "${apt_opts[@]}" update -qq
    apt_sources_updated=1
  fi
  if ! (cd "$1" && apt-get "${apt_opts[@]}" source -qq "$2" >/dev/null 2>&1); then
    echo "fuentes: sin la fuente más nueva de $2; uso la de bookworm"
    (cd "$1" && apt-get "${apt_opts[@]}" source -qq "$2/bookworm" >/dev/null 2>&1)
  fi
}
