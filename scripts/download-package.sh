#!/usr/bin/env bash
# Downloads one Debian package from the archives that this machine is set up for.
# The system's apt state is neither changed nor needed, so this runs without root.
#
#   download-package.sh source NAME FOLDER    the tarballs of a source package
#   download-package.sh ARCH NAME FOLDER      the .deb for another architecture
set -euo pipefail

kind=$1 package=$2 folder=$3

state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
mkdir -p "$state/sources" "$state/lists/partial" "$state/cache" "$folder"
touch "$state/status"

type=deb
options=(
  -o "Dir::Etc::sourcelist=/dev/null"
  -o "Dir::Etc::sourceparts=$state/sources"
  -o "Dir::State::lists=$state/lists"
  -o "Dir::State::status=$state/status"
  -o "Dir::Cache=$state/cache"
  -o "APT::Sandbox::User=$(id -un)"
  -o "Acquire::Languages=none"
  -o "Acquire::Retries=3"
)
if [[ $kind == source ]]; then
  type=deb-src
else
  options+=(-o "APT::Architecture=$kind" -o "APT::Architectures::=$kind")
fi

# The machine's own "deb" entries, in either of apt's two formats, with the type that we need.
shopt -s nullglob
for file in /etc/apt/sources.lis[t] /etc/apt/sources.list.d/*.list; do
  sed -nE "s/^[[:space:]]*deb[[:space:]]/$type /p" "$file" >>"$state/sources/machine.list"
done
for file in /etc/apt/sources.list.d/*.sources; do
  sed -E "s/^Types:.*/Types: $type/" "$file" >"$state/sources/${file##*/}"
done

# A third-party archive may have nothing of this type; only the download itself has to succeed.
apt-get "${options[@]}" update >"$state/update.log" 2>&1 || true

cd "$folder"
if [[ $kind == source ]]; then
  request=(source --only-source --tar-only --download-only)
else
  request=(download)
fi
apt-get -qq "${options[@]}" "${request[@]}" "$package" || {
  cat "$state/update.log" >&2
  exit 1
}
