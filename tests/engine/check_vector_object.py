#!/usr/bin/env python3
"""Checks the engine library for what the vector path of the tanks relies on.

- No fused multiply-add anywhere: it rounds once where the scalar code rounds
  twice, so the two paths would no longer agree bit for bit.
- No AVX instruction outside the files compiled for AVX2: the rest runs on
  every x86-64 processor.
- No inline function in an AVX2 file that other files may also define (a weak
  symbol): the linker could hand its AVX2 copy to the scalar code.

Usage: check_vector_object.py LIBRARY OBJDUMP NM
"""
import re
import subprocess
import sys

library, objdump, nm = sys.argv[1:4]
problems = []

member = None
code = subprocess.run([objdump, "-d", "--no-show-raw-insn", library], capture_output=True, text=True,
                      check=True).stdout
for line in code.splitlines():
    header = re.match(r"^(\S+\.o):\s+file format", line)
    if header:
        member = header.group(1)
        continue
    parts = line.split("\t")
    if len(parts) < 2 or member is None:
        continue
    mnemonic = parts[1].split()[0] if parts[1].split() else ""
    if re.match(r"^vf(n)?m(add|sub)", mnemonic):
        problems.append(f"{member}: fused multiply-add {mnemonic}")
    elif "Avx2" not in member and (mnemonic.startswith("v") or "%ymm" in line or "%zmm" in line):
        problems.append(f"{member}: AVX instruction {mnemonic} outside the AVX2 files")

# The vector code's own class (TankQuad::Kernel) lives only in its file.
own = "quorvane::space::engines::TankQuad::Kernel::"
member = None
symbols = subprocess.run([nm, "-C", "--defined-only", library], capture_output=True, text=True, check=True).stdout
for line in symbols.splitlines():
    header = re.match(r"^(\S+\.o):$", line)
    if header:
        member = header.group(1)
        continue
    fields = line.split(None, 2)
    if member is None or "Avx2" not in member or len(fields) < 3:
        continue
    kind, name = fields[1], fields[2]
    if kind in "WwVvu" and not name.startswith(own) and name != "DW.ref.__gxx_personality_v0":
        problems.append(f"{member}: shared inline definition {name}")

for p in problems[:40]:
    print(p)
if problems:
    print(f"{len(problems)} problems")
    sys.exit(1)
print("engine library: no fused multiply-adds, AVX only in its own files, nothing shared from them")
