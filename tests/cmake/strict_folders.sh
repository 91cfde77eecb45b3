#!/usr/bin/env bash
# The build refuses to configure when a folder that a library or a suite names is missing or
# holds no sources: each case configures a tiny project with the real helpers and expects the
# configure to fail with a message naming the folder.
set -uo pipefail
helpers=$1/cmake/Helpers.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect_refusal() {  # name, CMake body, text the error must contain
  local name=$1 body=$2 text=$3 dir=$work/$1
  mkdir -p "$dir/present" "$dir/empty" "$dir/headers"
  echo 'int present() { return 1; }' >"$dir/present/a.cpp"
  echo '#pragma once' >"$dir/headers/only.h"
  cat >"$dir/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(strict LANGUAGES CXX)
include($helpers)
$body
CMAKE
  local out
  if out=$(cmake -S "$dir" -B "$dir/build" 2>&1); then
    echo "FAIL $name: configured although it should not"; failures=$((failures + 1))
  elif ! tr -s " \n" "  " <<<"$out" | grep -q "$text"; then
    echo "FAIL $name: refused without naming '$text':"; echo "$out" | head -20; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

expect_refusal library_missing_folder 'moreka_library(lib DIRS present missing)' "library lib: folder [^ ]*/missing does not exist"
expect_refusal library_empty_folder 'moreka_library(lib DIRS empty)' "library lib: folder [^ ]*/empty holds no"
expect_refusal library_headers_only 'moreka_library(lib DIRS headers)' "library lib: folder [^ ]*/headers holds no"
expect_refusal suite_missing_folder 'add_library(moreka_testsupport INTERFACE)
add_library(GTest::gtest INTERFACE IMPORTED)
add_library(GTest::gmock INTERFACE IMPORTED)
moreka_test(some_tests DIRS present gone)' "test suite some_tests: folder [^ ]*/gone does not exist"

# And the control: folders with sources configure.
mkdir -p "$work/control/present"
echo 'int present() { return 1; }' >"$work/control/present/a.cpp"
printf 'cmake_minimum_required(VERSION 3.20)\nproject(strict LANGUAGES CXX)\ninclude(%s)\nmoreka_library(lib DIRS present)\n' "$helpers" >"$work/control/CMakeLists.txt"
if cmake -S "$work/control" -B "$work/control/build" >/dev/null 2>&1; then echo "ok   control"; else echo "FAIL control"; failures=$((failures + 1)); fi

[ $failures -eq 0 ]
