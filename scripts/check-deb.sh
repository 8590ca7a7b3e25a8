#!/usr/bin/env bash
# Builds the .deb and tries it as a user of a fresh Debian 12 would: makes a
# minimal Debian 12 tree with debootstrap, installs the package into it with
# apt (which fetches the dependencies the package declares) and runs both
# programs from the PATH inside it. Run as root, after scripts/build.sh; needs
# access to the Debian archive. The tree is left in CHROOT_DIR (default: a new
# folder under /tmp) for a look around; delete it afterwards.
#
#   scripts/check-deb.sh [CHROOT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v debootstrap >/dev/null; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y debootstrap
fi

(cd build && cpack -G DEB)
deb=$(ls -t build/iterlex_*.deb | head -n 1)
root=${1:-$(mktemp -d /tmp/iterlex-deb-check.XXXXXX)}
# apt fetches the package as the user _apt, who must reach it: mktemp makes
# the folder for root alone.
mkdir -p "$root"
chmod 755 "$root"

if [[ ! -x "$root/usr/bin/apt-get" ]]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
install -m 644 "$deb" "$root/tmp/iterlex.deb"
install -m 644 data/samples/tortoise.txt "$root/tmp/tortoise.txt"

# What apt and dpkg use inside the tree: /proc, the devices and the
# pseudo-terminals (dpkg's log of a package's scripts).
mounted=()
unmount() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || umount -l "${mounted[i]}"; done
}
trap unmount EXIT
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind /dev "$root/dev" && mounted+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")

inside() { chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

inside apt-get update
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y /tmp/iterlex.deb
echo "== iterlex-cli --version"
inside iterlex-cli --version
echo "== iterlex-cli tortoise.txt"
inside sh -c 'cd /tmp && iterlex-cli tortoise.txt && ls -l tortoise.txt.html'
echo "== iterlex --version"
inside iterlex --version
echo "== iterlex, five seconds on the offscreen platform"
status=0
inside timeout 5 env QT_QPA_PLATFORM=offscreen iterlex /tmp/tortoise.txt || status=$?
if [[ $status -ne 124 ]]; then
  echo "iterlex ended with status $status before it was stopped" >&2
  exit 1
fi

# The Python module, when it is built: installed beside the programs, it
# imports with Debian's python3 and analyses the sample.
python_deb=$(ls -t build/python3-iterlex_*.deb 2>/dev/null | head -n 1 || true)
if [[ -n "$python_deb" ]]; then
  cp "$python_deb" "$root/tmp/python3-iterlex.deb"
  inside env DEBIAN_FRONTEND=noninteractive apt-get install -y /tmp/python3-iterlex.deb
  echo "== python3 -c 'import iterlex; ...'"
  inside sh -c 'cd /tmp && python3 -c "import iterlex; print(iterlex.analyse([\"tortoise.txt\"]).figures)"'
  echo "== removing python3-iterlex leaves no file of it"
  inside apt-get remove -y python3-iterlex
  inside test ! -e /usr/lib/python3/dist-packages/iterlex
  inside env DEBIAN_FRONTEND=noninteractive apt-get install -y /tmp/python3-iterlex.deb
fi

echo "== the package works in $root ($(du -shx "$root" | cut -f1) on disk); delete it with: rm -rf $root"
