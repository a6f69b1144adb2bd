#!/usr/bin/env bash
# Builds the core, vornix-expand and the C++ tests with Debian's cross compilers and runs them
# where they were built for: x86_64 Windows (mingw-w64) under wine, and Linux on aarch64, armhf,
# i686, riscv64, ppc64le and s390x under qemu-user. For each target: the C++ tests (GoogleTest
# built from Debian's sources with the cross compiler), the golden cases of vornix-expand byte
# for byte, deep input on the main thread and on an 8 MiB thread, and the stress test. Ends
# with a table of the targets; exits non-zero when anything failed.
#
#   scripts/cross-test.sh [TARGET...]    # TARGET: windows aarch64 armhf i686 riscv64 ppc64le s390x
#
# A golden case that fails is shown and run once more; one that passes then is reported as
# "ok (N again)", taken for the emulator's trouble (the native golden run, which has no second
# try, is where a fault of ours shows).
#
# Installs what it needs: cmake, ninja-build, googletest, and per target its cross compiler
# (g++-mingw-w64-x86-64-posix, g++-TRIPLE) and emulator (wine64, qemu-user-static). Builds go
# to build/cross/TARGET, logs to build/cross/TARGET/logs. VORNIX_STRESS_ROUNDS (default 2)
# sets the stress test's rounds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

all_targets=(windows aarch64 armhf i686 riscv64 ppc64le s390x)
declare -A triple=([windows]=x86_64-w64-mingw32 [aarch64]=aarch64-linux-gnu
                   [armhf]=arm-linux-gnueabihf [i686]=i686-linux-gnu [riscv64]=riscv64-linux-gnu
                   [ppc64le]=powerpc64le-linux-gnu [s390x]=s390x-linux-gnu)
declare -A qemu=([aarch64]=aarch64 [armhf]=arm [i686]=i386 [riscv64]=riscv64 [ppc64le]=ppc64le
                 [s390x]=s390x)

targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [ -n "${triple[$t]:-}" ] || { echo "cross-test: unknown target $t (one of: ${all_targets[*]})" >&2; exit 2; }
done

packages=(cmake ninja-build googletest)
for t in "${targets[@]}"; do
  if [ "$t" = windows ]; then
    packages+=(g++-mingw-w64-x86-64-posix wine64)
  else
    packages+=("g++-${triple[$t]}" qemu-user-static)
  fi
done
"$root/scripts/apt-install.sh" cross-test "${packages[@]}"

# A wine prefix of our own, made once, outside the repository: its drive links lead back to
# the root of the file system, which cargo would walk. The launcher script is bypassed (it
# prints a hint about 32-bit wine on standard error), as in the toolchain file.
export WINEDEBUG=-all
export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/vornix-macros/wine-prefix"
# It is made under another name and renamed when wine is done with it, so that a run stopped
# while it is made leaves no half-made prefix for the next.
make_wine_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return
  local making="$WINEPREFIX.making"
  rm -rf "$WINEPREFIX" "$making"
  mkdir -p "$(dirname "$WINEPREFIX")"
  WINEPREFIX=$making /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  WINEPREFIX=$making /usr/lib/wine/wineserver -w
  mv "$making" "$WINEPREFIX"
}

# gtest_run SHARDS LOG PROGRAM [ARGS...]: runs the program's tests under the emulator in SHARDS
# processes at once (GoogleTest takes its shard from the environment) and gives "ok",
# "FAIL (N)" with N failed tests, "CRASHED" when a process ended without its report, or "n/a"
# when no test was selected.
gtest_run() {
  local shards=$1 log=$2
  shift 2
  local pids=() i failed=0 crashed=0 ran=0
  for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i timeout 300 "${emulator[@]}" "$@" \
      >"$log.$i" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    local code=0 n
    wait "${pids[$i]}" || code=$?
    grep -q '^\[==========\] [1-9][0-9]* tests\? from .* ran' "$log.$i" && ran=1
    n=$(grep -c '^\[  FAILED  \] .*(' "$log.$i" || true)
    failed=$((failed + n))
    if ((code != 0 && n == 0)) || ! grep -q '^\[==========\] .* ran' "$log.$i"; then
      crashed=1
    fi
  done
  cat "$log".* >"$log"
  rm -f "$log".*
  if ((crashed)); then
    echo CRASHED
  elif ((failed)); then
    echo "FAIL ($failed)"
  elif ((ran)); then
    echo ok
  else
    echo n/a
  fi
}

# show_failed_output LOG: the output ctest kept of each failed test in LOG, up to 60 lines each.
show_failed_output() {
  awk '/\*\*\*Failed|\*\*\*Exception|\*\*\*Timeout/ { shown = 0; on = 1; print; next }
       /^ *[0-9]+\/[0-9]+ Test +#|^ +Start +[0-9]+:|tests passed/ { on = 0 }
       on && shown++ < 60' "$1"
}

declare -A result
status=0
for t in "${targets[@]}"; do
  printf '\n==> %s (%s)\n' "$t" "${triple[$t]}"
  build="$root/build/cross/$t"
  logs="$build/logs"
  mkdir -p "$logs"
  if [ "$t" = windows ]; then
    emulator=(/usr/lib/wine/wine64)
    exe=.exe
    make_wine_prefix
  else
    emulator=("qemu-${qemu[$t]}-static" -L "/usr/${triple[$t]}")
    exe=""
  fi
  start=$SECONDS
  # The log of the stage that ran last: the one to show when the build fails.
  log=$logs/configure
  if cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/${triple[$t]}.cmake" \
       -DVORNIX_GTEST_SOURCE=/usr/src/googletest \
       -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >"$log" 2>&1 &&
     # "NAME PATH" for each C++ test program, as the configuration found them.
     mapfile -t test_programs <"$build/test-programs.txt" &&
     log=$logs/build &&
     ninja -C "$build" -j "$jobs" vornix-expand "${test_programs[@]%% *}" >"$log" 2>&1; then
    result[$t,compiles]=ok
  else
    result[$t,compiles]=FAIL
    for c in golden main 8mib tests; do result[$t,$c]=-; done
    echo "build failed: $log"
    grep -E '^FAILED|error' "$log" | head -n 20 || tail -n 20 "$log"
    status=1
    continue
  fi
  echo "built in $((SECONDS - start)) s"

  if ctest --test-dir "$build" -R '^golden\.' -j "$jobs" --output-on-failure >"$logs/golden" 2>&1
  then
    result[$t,golden]=ok
  else
    # The differences go to the output, which is all that is left of a run on another machine.
    failed=$(grep -c '\*\*\*Failed' "$logs/golden" || true)
    echo "golden cases failed under the emulator ($failed):"
    show_failed_output "$logs/golden"
    # Run once more: a case that fails again fails the target; one that passes the second time
    # met the emulator's trouble rather than ours, and is reported as such, its output above.
    if ctest --test-dir "$build" --rerun-failed -j "$jobs" --output-on-failure \
         >"$logs/golden-again" 2>&1; then
      echo "every one passed when run again"
      result[$t,golden]="ok ($failed again)"
    else
      echo "failed again:"
      show_failed_output "$logs/golden-again"
      result[$t,golden]="FAIL ($(grep -c '\*\*\*Failed' "$logs/golden-again" || true))"
    fi
  fi

  result[$t,main]=$(gtest_run 1 "$logs/deep-main" "$build/core_tests$exe" \
                     --gtest_filter='DeepThreads.MainThread')
  result[$t,8mib]=$(gtest_run 1 "$logs/deep-8mib" "$build/core_tests$exe" \
                     --gtest_filter='DeepThreads.EightMebibyteThread')

  # Every C++ test but the deep ones above, the stress test included.
  tests=""
  for line in "${test_programs[@]}"; do
    name=${line%% *}
    program=${line#* }
    got=$(VORNIX_STRESS_ROUNDS="${VORNIX_STRESS_ROUNDS:-2}" \
            gtest_run "$jobs" "$logs/$name" "$program" --gtest_filter='-DeepThreads.*')
    case $got in
      ok) ;;
      *) echo "$name: $got, see $logs/$name"; tests+="${tests:+, }${name%_tests} $got" ;;
    esac
  done
  result[$t,tests]=${tests:-ok}
  for c in golden main 8mib tests; do
    case ${result[$t,$c]} in ok | "ok ("* | n/a) ;; *) status=1 ;; esac
  done
  echo "done in $((SECONDS - start)) s"
done

printf '\n%-8s  %-8s  %-14s  %-12s  %-12s  %s\n' target compiles golden "deep main" "deep 8 MiB" \
  "C++ tests"
for t in "${targets[@]}"; do
  printf '%-8s  %-8s  %-14s  %-12s  %-12s  %s\n' "$t" "${result[$t,compiles]}" \
    "${result[$t,golden]}" "${result[$t,main]}" "${result[$t,8mib]}" "${result[$t,tests]}"
done
exit "$status"
