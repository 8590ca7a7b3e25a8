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

if [[ ! -x "$root/usr/bin/apt-get" ]]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/iterlex.deb"
cp data/samples/tortoise.txt "$root/tmp/tortoise.txt"

mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT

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

echo "== the package works in $root"
