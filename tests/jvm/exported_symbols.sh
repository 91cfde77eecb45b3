#!/usr/bin/env bash
# Fails unless the library exports (defines, in its dynamic symbol table) everything a host's
# loader and the host bridge name: the load hook, the VM pointer, the six natives and the two
# calls into the host.
set -euo pipefail
lib=$1
defined=$(nm -D --defined-only "$lib" | awk '{ print $NF }')
status=0
for symbol in JNI_OnLoad mJavaVM NativeHelper_enterZoneScene NativeHelper_enterShopScene \
  NativeHelper_enterChatScene NativeHelper_downLoadBaseAction NativeHelper_exitScene \
  NativeHelper_playAnimation backFromShopScene Native_toastReChargeWindow; do
  if ! grep -qx "$symbol" <<<"$defined"; then
    echo "exported symbols: $lib does not export $symbol"; status=1
  fi
done
# The VM pointer is data, the rest are functions.
if ! nm -D --defined-only "$lib" | grep -qE ' [BD] mJavaVM$'; then
  echo "exported symbols: mJavaVM is not an exported variable"; status=1
fi
[ $status -eq 0 ] && echo "exported symbols: all ten present"
exit $status
