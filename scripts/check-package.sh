#!/usr/bin/env bash
# Builds the .deb from a build tree and checks it: its contents and control
# data, then the consumer example built against its unpacked tree
# (scripts/check-install.sh). With INSTALL_PACKAGE=1 (as CI does, on a machine
# of its own) it also installs the package with apt-get, checks it in /usr the
# same way and removes it again.
#   BUILD_DIR  the build to package (default: build)
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root_dir/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb="$(find "$work/out" -maxdepth 1 -name 'htmltoip_*.deb' -print -quit)"
[ -n "$deb" ] || { echo "check-package: cpack made no .deb" >&2; exit 1; }
echo "check-package: $(basename "$deb")"

control="$(dpkg-deb --field "$deb" Package Version Depends)"
echo "$control"
for needed in libjs-katex libmodest0 librsvg2-2; do
  grep -q "$needed" <<<"$control" || { echo "check-package: Depends lacks $needed" >&2; exit 1; }
done
contents="$(dpkg-deb --contents "$deb")"
for path in ./usr/lib/cmake/HtmlToIp/HtmlToIpConfig.cmake ./usr/lib/pkgconfig/htmltoip.pc \
            ./usr/include/HtmlToIp/IpDocument.h ./usr/bin/ipdump ./usr/bin/ut-runner \
            ./usr/share/doc/HtmlToIp/README.md ./usr/share/doc/HtmlToIp/pugixml-LICENSE.md; do
  grep -q " $path\$" <<<"$contents" || { echo "check-package: the package lacks $path" >&2; exit 1; }
done

dpkg-deb --extract "$deb" "$work/root"
PREFIX="$work/root/usr" "$root_dir/scripts/check-install.sh"

if [ "${INSTALL_PACKAGE:-0}" = "1" ]; then
  echo "check-package: installing the package"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
  status=0
  PREFIX=/usr "$root_dir/scripts/check-install.sh" || status=$?
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq htmltoip >/dev/null 2>&1
  [ "$status" -eq 0 ] || exit "$status"
fi
echo "check-package: passed"
