#!/usr/bin/env bash
# check_symbols.sh BUILD_FOLDER: lists every external symbol that the project's static libraries
# define in the global namespace, and fails when there is any. The library's names live in
# namespace pocketlaunch (internal ones in pocketlaunch::detail or an anonymous namespace); only
# the Windows CE calls that the platform layer gives on Linux stay global, with C linkage.
set -euo pipefail
build=${1:?usage: check_symbols.sh BUILD_FOLDER}

mapfile -t libraries < <(find "$build/platform" "$build/support" -name 'libpocketlaunch_*.a' | sort)
[ "${#libraries[@]}" -gt 0 ] || { echo "no pocketlaunch libraries under $build"; exit 2; }

for library in "${libraries[@]}"; do
  echo "@library $library"
  nm --defined-only "$library"
done | python3 -c '
import re, subprocess, sys

# The Windows CE calls, unmangled: a C++ name of the same spelling is a fault too.
CE_CALLS = set("""
    FindWindowW RegisterClassW GetStockObject CreateWindowExW ShowWindow DefWindowProcW
    CreateProcessW CloseHandle DestroyWindow UnregisterClassW GetModuleFileNameW MessageBoxW
    GetDC CreateDIBSection ReleaseDC DeleteObject GetObject
""".split())
# Namespaces that are not ours to police, ours for internal names, and file-local ones.
OTHER_NAMESPACES = {"std", "__gnu_cxx", "__cxxabiv1", "pocketlaunch", "(anonymous namespace)"}
PREFIXES = ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
            "construction vtable for ", "guard variable for ", "non-virtual thunk to ",
            "virtual thunk to ", "covariant return thunk to ", "TLS init function for ",
            "TLS wrapper function for ")

def closing_paren(text):
    """The index of the parenthesis that closes the one text starts with."""
    depth = 0
    for index, char in enumerate(text):
        depth += {"(": 1, ")": -1}.get(char, 0)
        if depth == 0:
            return index
    return len(text)

def outermost(symbol):
    """The first name of a demangled symbol: its namespace, class or own name."""
    changed = True
    while changed:
        changed = False
        for prefix in PREFIXES:
            if symbol.startswith(prefix):
                symbol, changed = symbol[len(prefix):], True
        symbol = re.sub(r"^reference temporary #\d+ for ", "", symbol)
    if symbol.startswith("(anonymous namespace)"):
        return "(anonymous namespace)"
    if symbol.startswith("decltype ("):
        symbol = symbol[len("decltype "):]
        symbol = symbol[closing_paren(symbol) + 1:].lstrip()
    if symbol.startswith("operator"):
        return "operator"  # operators of the language itself, such as placement new
    # The name ends at its first scope, template or parameter list; a template function may
    # have its return type in front of it.
    name = re.split(r"::|<|\(|\[", symbol, maxsplit=1)[0]
    return name.split()[-1].lstrip("*&") if name.split() else name

defined, library = [], None
for line in sys.stdin:
    if line.startswith("@library "):
        library = line.split(" ", 1)[1].strip()
        continue
    parts = line.rstrip("\n").split(" ", 2)
    if len(parts) == 3 and (parts[1].isupper() or parts[1] in "ui"):
        defined.append((library, parts[2]))
demangled = subprocess.run(["c++filt"], input="\n".join(raw for _, raw in defined), text=True,
                           capture_output=True, check=True).stdout.split("\n")

found = {}
for (library, raw), symbol in zip(defined, demangled):
    if raw in CE_CALLS:
        continue
    top = outermost(symbol)
    if (top in OTHER_NAMESPACES or top == "operator"
            or top.startswith(("_GLOBAL_", "DW.ref."))):
        continue
    found.setdefault(library, set()).add(symbol)

total = 0
for library, symbols in sorted(found.items()):
    print(f"{library}: {len(symbols)} names in the global namespace")
    for symbol in sorted(symbols):
        print(f"    {symbol}")
    total += len(symbols)
if total:
    print(f"{total} names in the global namespace")
    sys.exit(1)
print("nothing in the global namespace but the Windows CE calls, with C linkage")
'
