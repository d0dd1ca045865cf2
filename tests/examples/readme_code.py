"""The README's code compiles as it is written, in C and in C++.

    python3 readme_code.py README INCLUDE_DIR C_COMPILER CXX_COMPILER

The first code block is a whole program. The second, and the size queries and Init calls of the table of records,
are fragments: each is compiled inside a function that declares the names it leaves free, with the types that the
README gives them. Each type that the README names is declared too. A warning is an error, so that a pointer of the wrong type fails in C as well as in C++.
"""
import re
import subprocess
import sys
import tempfile

readme, include, c_compiler, cxx_compiler = sys.argv[1:5]
text = open(readme, encoding="utf-8").read()

blocks = re.findall(r"^```c\n(.*?)^```$", text, re.M | re.S)
if len(blocks) != 2:
    sys.exit(f"The README has {len(blocks)} blocks of C, not the program and the FFT's use of its record")
program, fft = blocks

header = "| Family | Size query | Init | The calls take |"
if header not in text:
    sys.exit("The README has no table of the families' records")
rows = text.split(header, 1)[1].split("\n\n", 1)[0].splitlines()[2:]
calls = []
for row in rows:
    cells = [cell.strip() for cell in row.strip("|").split("|")]
    for cell in cells[1:3]:
        spans = re.findall(r"`([^`]*)`", cell)
        if not spans or "(" not in spans[0]:
            sys.exit(f"The {cells[0]} row gives no call in: {cell}")
        calls.append(spans[0])
if len(calls) < 10:
    sys.exit(f"The table of records gives {len(calls)} calls")

statements = "".join(f"  {call};\n" for call in calls)
# Every type that the prose names, so that a misspelt one fails too.
types = sorted(set(re.findall(r"\bVek[A-Z0-9]\w*", text)))
declarations = "".join(f"  {name}* named{i} = 0;\n  (void)named{i};\n" for i, name in enumerate(types))
source = f"""#include <veks.h>

{program}
void UseOfTheFftRecord(int order, const float* signal, float* spectrum) {{
{fft}}}

void TheTableOfRecords(void) {{
  int order = 10, length = 1000, tapsLen = 31, flag = vekFftScaleInvByN;
  int specSize, initSize, workSize, setupSize, bufferSize, size;
  VekHint hint = vekHintDefault;
  VekComputeMethod method = vekComputeAuto;
  uint8_t *block = 0, *spec = 0, *init = 0;
  VekFftSetup* setup;
  VekIirState* state;
  const float *taps = 0, *dlyLine = 0;
  float low = 0, high = 1;
  uint32_t seed = 1;
{statements}}}

void TheTypesNamed(void) {{
{declarations}}}
"""

failed = False
with tempfile.NamedTemporaryFile("w", suffix=".c") as file:
    file.write(source)
    file.flush()
    for compiler, language in ((c_compiler, ["-x", "c", "-std=c99", "-pedantic"]), (cxx_compiler, ["-x", "c++"])):
        command = [compiler, *language, "-Werror", "-fsyntax-only", f"-I{include}", file.name]
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode:
            print(f"{' '.join(command)}\n{result.stderr}", file=sys.stderr)
            failed = True
if failed:
    sys.exit(f"The README's code does not compile as written:\n{source}")
print(f"The README's program, its use of the FFT's record, {len(calls)} calls of its table and the {len(types)} types "
      "that it names compile in C and C++")
