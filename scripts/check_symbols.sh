#!/usr/bin/env bash
# check_symbols.sh BUILD_FOLDER: lists every external symbol that the project's static libraries
# define in the global namespace, and fails when there is any beyond the calls that the public
# headers (the build's include/pocketlaunch folder) declare with C linkage: the Windows CE calls
# that the platform layer gives on Linux. It fails too when a call so declared is defined by no
# library. The library's other names live in namespace pocketlaunch (internal ones in
# pocketlaunch::detail or an anonymous namespace).
set -euo pipefail
build=${1:?usage: check_symbols.sh BUILD_FOLDER}
headers=$build/include/pocketlaunch
[ -d "$headers" ] || { echo "no public headers in $headers"; exit 2; }

mapfile -t libraries < <(find "$build/platform" "$build/support" -name 'libpocketlaunch_*.a' | sort)
[ "${#libraries[@]}" -gt 0 ] || { echo "no pocketlaunch libraries under $build"; exit 2; }

for library in "${libraries[@]}"; do
  echo "@library $library"
  nm --defined-only "$library"
done | python3 -c '
import pathlib, re, subprocess, sys

def c_linkage_names(header):
    """The functions a header declares inside extern "C" { ... } or after a single extern "C"."""
    text = re.sub(r"//[^\n]*|/\*.*?\*/", "", header.read_text(), flags=re.S)
    text = re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)
    declarations = []
    for block in re.finditer(r"extern\s+\"C\"\s*\{(.*?)\}", text, flags=re.S):
        declarations += block.group(1).split(";")
    declarations += re.findall(r"extern\s+\"C\"\s+([^{;]*);", text)
    return {match.group(1) for declaration in declarations
            if (match := re.search(r"(\w+)\s*\(", declaration))}

# The public calls, unmangled: a C++ name of the same spelling is a fault too.
PUBLIC_CALLS = set()
for header in sorted(pathlib.Path(sys.argv[1]).rglob("*.h")):
    PUBLIC_CALLS |= c_linkage_names(header)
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

found, defined_calls = {}, set()
for (library, raw), symbol in zip(defined, demangled):
    if raw in PUBLIC_CALLS:
        defined_calls.add(raw)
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
undefined = sorted(PUBLIC_CALLS - defined_calls)
if undefined:
    print(f"declared with C linkage in the public headers, defined by no library: {undefined}")
if total:
    print(f"{total} names in the global namespace that no public header declares")
if total or undefined:
    sys.exit(1)
print(f"nothing in the global namespace but the {len(PUBLIC_CALLS)} calls that the public "
      "headers declare with C linkage")
' "$headers"
