#!/usr/bin/env python3
"""Generates a large Veldrin program and its C twin, deterministic by seed.

The program has constants, structures (some with sections), global scalars,
arrays, structures and references, many functions with parameters, locals,
nested control flow, long expressions and string constants, and a main
program. Its size is chosen by a line target (1 000 to 50 000 lines); the
generator keeps every compiler limit: 128 types, functions, globals and
constants, 512 fields, parameters and dimensions, 128 locals in scope, 128
placeholder calls, an 8192-byte string pool, and labels below 65534.

The C twin declares the same objects (typedefs word and byte, a union of
named structs per multi-section structure) and has the same functions,
statements and expressions in K&R C, which both tcc and bcc accept.

Usage: progen.py --seed N --lines L --vld OUT.VLD [--c OUT.C] [--stats]
"""

import argparse
import random
import sys

WORDS = ["count", "total", "index", "value", "limit", "offset", "width", "height",
         "level", "state", "flags", "mask", "delta", "start", "stop", "first", "last",
         "left", "right", "sum", "size", "step", "base", "top", "mark", "score",
         "tally", "depth", "span", "key", "code", "rate", "gain", "phase", "slot"]
TYPE_WORDS = ["Node", "Point", "Entry", "Item", "Record", "Cell", "Frame", "Block",
              "Token", "Span", "Range", "Pair", "Slot", "Unit", "Link", "Page"]
TEXT_WORDS = ["alpha", "beta", "report", "total", "value", "line", "error", "ready",
              "done", "input", "output", "table", "result", "page", "stack", "queue"]
CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:;,.-+=<>?!"

# Compiler limits (the generator stays a little below each).
MAX_TYPES, MAX_FUNCTIONS, MAX_GLOBALS, MAX_CONSTANTS = 128, 128, 128, 128
MAX_FIELDS, MAX_PARAMS, MAX_DIMS = 512, 512, 512
MAX_POOL, MAX_CALL_PATCHES, MAX_LABEL = 8192, 128, 65533
DATA_LIMIT = 65520

C_SCALAR = {"word": "word", "byte": "byte", "char": "char"}
SIZE = {"word": 2, "byte": 1, "char": 1}
V_PRIO = {"|": 1, "^": 1, "&": 1, "<": 2, "<=": 2, "=": 2, "!=": 2, ">=": 2, ">": 2,
          "+": 3, "-": 3, "*": 4, "/": 4, "%": 4}
C_PRIO = {"|": 3, "^": 4, "&": 5, "=": 6, "!=": 6, "<": 7, "<=": 7, ">=": 7, ">": 7,
          "+": 9, "-": 9, "*": 10, "/": 10, "%": 10}
COMPARISONS = ["<", "<=", "=", "!=", ">=", ">"]


class Struct:
    def __init__(self, name):
        self.name = name
        self.sections = []  # lists of Field
        self.size = 0

    def fields(self):
        return [f for section in self.sections for f in section]


class Field:
    def __init__(self, name, type_, ref, dims, section):
        self.name, self.type, self.ref, self.dims, self.section = name, type_, ref, dims, section


class Var:
    def __init__(self, name, type_, ref=0, dims=(), kind="g"):
        self.name, self.type, self.ref, self.dims, self.kind = name, type_, ref, list(dims), kind


class Function:
    def __init__(self, name, result, params):
        self.name, self.result, self.params = name, result, params  # params: [Var]
        self.defined = False
        self.forward = False


def size_of(type_, ref):
    if ref:
        return 4
    return SIZE[type_] if isinstance(type_, str) else type_.size


def c_type(type_):
    return C_SCALAR[type_] if isinstance(type_, str) else "struct " + type_.name


# Expression nodes: ("leaf", v, c) | ("bin", op, left, right) | ("not", bool?, e).
def leaf(v, c):
    return ("leaf", v, c)


def render_v(node, top=True):
    kind = node[0]
    if kind == "leaf":
        return node[1]
    if kind == "not":
        inner = node[2]
        operand = inner[1] if inner[0] == "leaf" else "(" + render_v(inner) + ")"
        return "!" + operand if top else "(!" + operand + ")"
    op, left, right = node[1], node[2], node[3]
    return "%s %s %s" % (_child_v(left, V_PRIO[op], False), op, _child_v(right, V_PRIO[op], True))


def _child_v(node, prio, right):
    text = render_v(node, top=False)
    if node[0] == "bin" and (V_PRIO[node[1]] < prio or (right and V_PRIO[node[1]] == prio)):
        return "(" + text + ")"
    return text


def render_c(node):
    kind = node[0]
    if kind == "leaf":
        return node[2]
    if kind == "not":
        inner = node[2]
        operand = inner[2] if inner[0] == "leaf" else "(" + render_c(inner) + ")"
        return ("!" if node[1] else "~") + operand
    op, left, right = node[1], node[2], node[3]
    c_op = "==" if op == "=" else op
    return "%s %s %s" % (_child_c(left, C_PRIO[op], False), c_op, _child_c(right, C_PRIO[op], True))


def _child_c(node, prio, right):
    text = render_c(node)
    if node[0] == "bin" and (C_PRIO[node[1]] < prio or (right and C_PRIO[node[1]] == prio)):
        return "(" + text + ")"
    return text


class Budget:
    """Counts what the program uses of each compiler table."""

    def __init__(self):
        self.labels = 2  # label 1 is the entry; the counter starts at 2
        self.fields = self.params = self.dims = 0
        self.pool = 0
        self.call_patches = 0
        self.data = 0


class Generator:
    def __init__(self, seed, lines):
        self.rng = random.Random(seed)
        self.target = max(200, lines)
        self.v = []  # Veldrin lines
        self.c = []  # C lines
        self.b = Budget()
        self.serial = 0
        self.constants = []  # (name, kind, value)
        self.structs = []
        self.globals = []
        self.functions = []
        self.label_rate = (MAX_LABEL - 1500) / self.target

    # ---- output ----------------------------------------------------------
    def emit(self, indent, vline, cline):
        pad = "  " * indent
        if vline is not None:
            self.v.append(pad + vline if vline else "")
        if cline is not None:
            self.c.append(pad + cline if cline else "")

    def name(self, base):
        self.serial += 1
        number = str(self.serial)
        return base[:15 - len(number)] + number

    # ---- declarations ----------------------------------------------------
    def gen_constants(self, count):
        self.emit(0, "// constants", "/* constants */")
        for _ in range(count):
            r = self.rng.random()
            if r < 0.1:
                value = self.rng.choice([2, 4, 8, 10, 12, 16])
                name = self.name("N_" + self.rng.choice(WORDS).upper())
                self.constants.append((name, "byte", value))
                self.emit(0, "define %s %d" % (name, value), "#define %s %d" % (name, value))
            elif r < 0.45:
                value = self.rng.choice([self.rng.randint(2, 255), self.rng.randint(256, 60000)])
                name = self.name(self.rng.choice(["MAX_", "LIMIT_", "SIZE_", "STEP_"]) +
                                 self.rng.choice(WORDS).upper())
                self.constants.append((name, "byte" if value <= 255 else "word", value))
                self.emit(0, "define %s %d" % (name, value), "#define %s %d" % (name, value))
            elif r < 0.7:
                ch = self.rng.choice(CHARS)
                name = self.name("CH_" + self.rng.choice(WORDS).upper())
                self.constants.append((name, "char", ch))
                if self.rng.random() < 0.5:
                    self.emit(0, "define %s '%s'" % (name, ch), "#define %s '%s'" % (name, ch))
                else:
                    self.emit(0, "define %s #%d" % (name, ord(ch)), "#define %s %d" % (name, ord(ch)))
            else:
                text = self.text(self.rng.randint(1, 5))
                if self.b.pool + len(text) + 1 > 3000:
                    continue
                self.b.pool += len(text) + 1
                name = self.name("TXT_" + self.rng.choice(WORDS).upper())
                self.constants.append((name, "string", text))
                self.emit(0, 'define @%s "%s"' % (name, text), '#define %s "%s"' % (name, text))

    def text(self, words):
        return " ".join(self.rng.choice(TEXT_WORDS) for _ in range(words))

    def size_constants(self):
        return [c for c in self.constants if c[1] in ("byte", "word") and 2 <= c[2] <= 16]

    def dimension(self, low, high):
        """One array dimension: a number or a small size constant (v, c, count)."""
        small = self.size_constants()
        if small and self.rng.random() < 0.3:
            name, _, value = self.rng.choice(small)
            return name, value
        n = self.rng.randint(low, high)
        return str(n), n

    def gen_structs(self, count):
        self.emit(0, "", "")
        self.emit(0, "// structures", "/* structures */")
        for _ in range(count):
            if self.b.fields > MAX_FIELDS - 20 or len(self.structs) + 5 >= MAX_TYPES - 1:
                break
            s = Struct(self.name(self.rng.choice(TYPE_WORDS)))
            if self.rng.random() < 0.1:
                self.emit(0, "struct %s;" % s.name, "struct %s;" % s.name)
            sections = 2 if self.rng.random() < 0.25 else 1
            used = set()
            dims_text = {}
            for sec in range(sections):
                fields = []
                for _ in range(self.rng.randint(2, 6) if sec == 0 else self.rng.randint(1, 3)):
                    fname = self.field_name(used)
                    ref = 0
                    dims = []
                    r = self.rng.random()
                    if r < 0.15:
                        type_, ref = (s if self.rng.random() < 0.6 or not self.structs
                                      else self.rng.choice(self.structs)), 1
                    elif r < 0.25 and self.structs:
                        type_ = self.rng.choice(self.structs)
                        if type_.size > 40:
                            type_ = "word"
                    else:
                        type_ = self.rng.choice(["word", "word", "byte", "char"])
                        if self.rng.random() < 0.15:
                            type_, ref = self.rng.choice(["word", "byte", "char"]), 1
                        elif self.rng.random() < 0.25 and self.b.dims < MAX_DIMS - 40:
                            vtext, n = self.dimension(2, 12)
                            dims = [n]
                            dims_text[fname] = vtext
                            self.b.dims += 1
                    fields.append(Field(fname, type_, ref, dims, sec))
                    self.b.fields += 1
                s.sections.append(fields)
            s.size = max(sum(size_of(f.type, f.ref) * (f.dims[0] if f.dims else 1) for f in sec)
                         for sec in s.sections)
            self.write_struct(s, dims_text)
            self.structs.append(s)

    def field_name(self, used):
        while True:
            name = self.rng.choice(WORDS)
            if name in used:
                name += str(len(used))
            if name not in used:
                used.add(name)
                return name

    def write_struct(self, s, dims_text):
        self.emit(0, "struct %s" % s.name, "struct %s {" % s.name)
        multi = len(s.sections) > 1
        if multi:
            self.emit(1, None, "union {")
        for index, section in enumerate(s.sections):
            if index > 0:
                self.emit(0, "section", None)
            if multi:
                self.emit(2, None, "struct {")
            for f in section:
                decl = "%s%s%s" % ("@" if f.ref else "", f.name,
                                   "[%s]" % dims_text[f.name] if f.dims else "")
                cdecl = "%s%s%s" % ("*" if f.ref else "", f.name,
                                    "[%s]" % dims_text[f.name] if f.dims else "")
                self.emit(1, "%s %s;" % (self.v_type(f.type), decl),
                          None if multi else "%s %s;" % (c_type(f.type), cdecl))
                if multi:
                    self.emit(3, None, "%s %s;" % (c_type(f.type), cdecl))
            if multi:
                self.emit(2, None, "} s%d;" % index)
        if multi:
            self.emit(1, None, "} u;")
        self.emit(0, "end", "};")

    @staticmethod
    def v_type(type_):
        return type_ if isinstance(type_, str) else type_.name

    def gen_globals(self, count):
        self.emit(0, "", "")
        self.emit(0, "// global data", "/* global data */")
        for scalar in ("word", "byte", "char"):  # every scope sees each scalar type
            self.add_global(scalar, 0, [], [])
        for _ in range(count - 3):
            if len(self.globals) >= MAX_GLOBALS - 2:
                break
            r = self.rng.random()
            type_, ref, dims, texts = self.rng.choice(["word", "byte", "char"]), 0, [], []
            if r < 0.25 and self.b.dims < MAX_DIMS - 60:
                for _ in range(1 if self.rng.random() < 0.7 else 2):
                    vtext, n = self.dimension(2, 24)
                    dims.append(n)
                    texts.append(vtext)
            elif r < 0.45 and self.structs:
                type_ = self.rng.choice(self.structs)
                if self.rng.random() < 0.3:
                    ref = 1
                elif self.rng.random() < 0.2 and self.b.dims < MAX_DIMS - 60:
                    vtext, n = self.dimension(2, 6)
                    dims, texts = [n], [vtext]
            elif r < 0.55:
                ref = 1
            size = size_of(type_, ref)
            for n in dims:
                size *= n
            if self.b.data + size > DATA_LIMIT - 64:
                continue
            self.add_global(type_, ref, dims, texts)

    def add_global(self, type_, ref, dims, texts):
        g = Var(self.name("g_" + self.rng.choice(WORDS)), type_, ref, dims, "g")
        size = size_of(type_, ref)
        for n in dims:
            size *= n
        self.b.data += size
        self.b.dims += len(dims)
        self.globals.append(g)
        self.emit(0, "%s %s;" % (self.v_type(type_), self.v_declarator(g, texts)),
                  "%s %s;" % (c_type(type_), self.c_declarator(g, texts)))

    @staticmethod
    def v_declarator(var, texts):
        return ("@" * var.ref) + var.name + "".join("[%s]" % t for t in texts)

    @staticmethod
    def c_declarator(var, texts):
        return ("*" * var.ref) + var.name + "".join("[%s]" % t for t in texts)

    def make_function(self, name):
        r = self.rng.random()
        result = "void" if r < 0.25 else "byte" if r < 0.45 else "char" if r < 0.5 else "word"
        params = []
        for _ in range(self.rng.choice([0, 1, 2, 2, 3, 3, 4, 5])):
            if self.b.params >= MAX_PARAMS - 8:
                break
            p = self.rng.random()
            if p < 0.55:
                var = Var(self.name("a_" + self.rng.choice(WORDS)), self.rng.choice(["word", "byte"]), 0, (), "p")
            elif p < 0.65:
                var = Var(self.name("a_" + self.rng.choice(WORDS)), "char", 0, (), "p")
            elif p < 0.75:
                var = Var(self.name("s_" + self.rng.choice(WORDS)), "char", 1, (), "p")
            elif p < 0.85:
                var = Var(self.name("w_" + self.rng.choice(WORDS)), "word", 1, (), "p")
            elif self.structs:
                var = Var(self.name("p_" + self.rng.choice(WORDS)), self.rng.choice(self.structs), 1, (), "p")
            else:
                continue
            params.append(var)
            self.b.params += 1
        return Function(name, result, params)

    def signature(self, f):
        groups, cgroups = [], []
        for p in f.params:
            groups.append("%s %s%s" % (self.v_type(p.type), "@" * p.ref, p.name))
            cgroups.append("%s %s%s;" % (c_type(p.type), "*" * p.ref, p.name))
        vhead = "%s %s(%s)" % (f.result, f.name, "; ".join(groups))
        chead = "%s %s(%s)" % (C_SCALAR.get(f.result, "void"), f.name, ", ".join(p.name for p in f.params))
        return vhead, chead, cgroups

    # ---- designators -----------------------------------------------------
    def scope_vars(self, ctx):
        return ctx["locals"] + ctx["params"] + self.globals

    def index_expr(self, ctx, count):
        r = self.rng.random()
        if r < 0.4:
            n = str(self.rng.randint(0, count - 1))
            return leaf(n, n)
        if r < 0.8:
            return self.simple_numeric(ctx)
        node = ("bin", self.rng.choice(["+", "-", "%"]), self.simple_numeric(ctx),
                leaf(*[str(self.rng.randint(1, 7))] * 2))
        return node

    def simple_numeric(self, ctx):
        got = self.place(ctx, self.rng.choice(["word", "byte"]), depth=-1)
        if got:
            return leaf(got[0], got[1])
        n = str(self.rng.randint(0, 9))
        return leaf(n, n)

    def place(self, ctx, want, depth=2, lvalue=False):
        """A designator of scalar type `want` (Veldrin text, C text) or None."""
        candidates = self.scope_vars(ctx)
        for _ in range(12):
            var = self.rng.choice(candidates)
            got = self.walk(ctx, var.name, var.name, var.type, var.ref, var.dims, want, depth)
            if got:
                return got
        simple = [v for v in candidates if v.type == want and not v.dims and v.ref == 0]
        if simple:
            var = self.rng.choice(simple)
            return var.name, var.name
        return None

    def walk(self, ctx, vt, ct, type_, ref, dims, want, depth):
        if dims:
            if depth < 0:
                return None
            for n in dims:
                index = self.index_expr(ctx, n)
                vt += "[%s]" % render_v(index)
                ct += "[%s]" % render_c(index)
        if isinstance(type_, str):
            if type_ != want:
                return None
            if ref:
                if self.rng.random() < 0.3 and depth >= 0:
                    index = self.index_expr(ctx, 4)
                    return vt + "[%s]" % render_v(index), ct + "[%s]" % render_c(index)
                return vt, "*" + ct
            return vt, ct
        if depth <= 0:
            return None
        fields = type_.fields()
        self.rng.shuffle(fields)
        for f in fields[:3]:
            cpath = ("->" if ref else ".") + ("u.s%d." % f.section if len(type_.sections) > 1 else "")
            got = self.walk(ctx, vt + "." + f.name, ct + cpath + f.name, f.type, f.ref, f.dims, want, depth - 1)
            if got:
                return got
        return None

    def address(self, ctx, type_):
        """A reference to `type_` (level 1): (Veldrin text, C text) or None."""
        r = self.rng.random()
        if type_ == "char" and r < 0.3:
            strings = [c for c in self.constants if c[1] == "string"]
            if strings and r < 0.15:
                name = self.rng.choice(strings)[0]
                return "@" + name, name
            text = self.text(self.rng.randint(1, 3))
            if self.b.pool + len(text) + 1 <= MAX_POOL - 200:
                self.b.pool += len(text) + 1
                return '"%s"' % text, '"%s"' % text
        refs = [v for v in self.scope_vars(ctx) if v.type == type_ and v.ref == 1 and not v.dims]
        if refs and r < 0.6:
            var = self.rng.choice(refs)
            return "@" + var.name, var.name
        plain = [v for v in self.scope_vars(ctx) if v.type == type_ and v.ref == 0]
        if plain:
            var = self.rng.choice(plain)
            if var.dims:
                if type_ == "char" and len(var.dims) == 1 and self.rng.random() < 0.5:
                    return "@" + var.name, var.name
                vt, ct = var.name, var.name
                for n in var.dims:
                    index = self.index_expr(ctx, n)
                    vt += "[%s]" % render_v(index)
                    ct += "[%s]" % render_c(index)
                return "@" + vt, "&" + ct
            return "@" + var.name, "&" + var.name
        if refs:
            var = self.rng.choice(refs)
            return "@" + var.name, var.name
        return "NULL", "0"

    # ---- expressions -----------------------------------------------------
    def expr(self, ctx, type_, depth):
        if type_ == "bool":
            return self.condition(ctx, depth)
        if type_ == "char" or depth <= 0 or self.rng.random() < 0.25:
            return self.primary(ctx, type_, depth)
        r = self.rng.random()
        if r < 0.06:
            got = self.place(ctx, type_)
            if got:
                return ("not", False, leaf(*got))
        op = self.rng.choice(["+", "+", "-", "*", "+", "-", "&", "|", "^", "/", "%", "*"])
        if type_ == "word":
            left_type, right_type = self.rng.choice([("word", "word"), ("word", "byte"), ("byte", "word")])
        else:
            left_type, right_type = "byte", "byte"
        left = self.expr(ctx, left_type, depth - 1)
        divisor = self.place(ctx, right_type) if op in ("/", "%") and self.rng.random() < 0.3 else None
        if divisor:  # never a constant expression: a C compiler folds those and refuses x % 0
            right = leaf(*divisor)
        elif op in ("/", "%"):
            n = str(self.rng.randint(2, 9 if right_type == "byte" else 999))
            right = leaf(n, n)
        else:
            right = self.expr(ctx, right_type, depth - 1)
        if left[0] == "leaf" and right[0] == "leaf" and left[1].isdigit() and right[1].isdigit():
            got = self.place(ctx, right_type)
            if got:
                right = leaf(*got)
        return ("bin", op, left, right)

    def primary(self, ctx, type_, depth):
        r = self.rng.random()
        if r < 0.15:
            return self.literal(type_)
        if r < 0.22:
            consts = [c for c in self.constants if c[1] == type_]
            if consts:
                name = self.rng.choice(consts)[0]
                return leaf(name, name)
        if r < 0.32 and depth > 0:
            call = self.call(ctx, type_, depth - 1)
            if call:
                return leaf(*call)
        if r < 0.36 and depth > 0 and type_ != "char":
            inner = self.expr(ctx, type_, depth - 1)
            if inner[0] == "bin":
                return leaf("(" + render_v(inner) + ")", "(" + render_c(inner) + ")")
        got = self.place(ctx, type_)
        if got:
            return leaf(*got)
        return self.literal(type_)

    def literal(self, type_):
        if type_ == "char":
            ch = self.rng.choice(CHARS)
            if self.rng.random() < 0.3:
                return leaf("#%d" % ord(ch), str(ord(ch)))
            return leaf("'%s'" % ch, "'%s'" % ch)
        n = str(self.rng.randint(0, 255) if type_ == "byte" or self.rng.random() < 0.5
                else self.rng.randint(256, 65535))
        return leaf(n, n)

    def condition(self, ctx, depth):
        r = self.rng.random()
        if depth > 0 and r < 0.2:
            op = self.rng.choice(["&", "&", "|", "^"])
            return ("bin", op, self.condition(ctx, depth - 1), self.condition(ctx, depth - 1))
        if depth > 0 and r < 0.25:
            return ("not", True, self.condition(ctx, depth - 1))
        if r < 0.3:
            refs = [v for v in self.scope_vars(ctx) if v.ref == 1 and not v.dims]
            if refs:
                var = self.rng.choice(refs)
                ctx["labels"] += 1
                op = self.rng.choice(["=", "!="])
                return ("bin", op, leaf("@" + var.name, var.name), leaf("NULL", "0"))
        ctx["labels"] += 1
        op = self.rng.choice(COMPARISONS)
        if self.rng.random() < 0.12:
            return ("bin", op, self.primary(ctx, "char", 0), self.primary(ctx, "char", 0))
        left_type = self.rng.choice(["word", "byte"])
        right_type = self.rng.choice(["word", "byte"])
        left = self.expr(ctx, left_type, max(0, depth - 1))
        right = self.expr(ctx, right_type, max(0, depth - 2))
        return ("bin", op, left, right)

    def call(self, ctx, type_, depth):
        """A call of a function with result `type_` (None: any, as a statement)."""
        pool = [f for f in ctx["callable"] if type_ is None or f.result == type_]
        if not pool:
            return None
        f = self.rng.choice(pool)
        if not f.defined:
            if self.b.call_patches >= MAX_CALL_PATCHES - 4:
                pool = [g for g in pool if g.defined]
                if not pool:
                    return None
                f = self.rng.choice(pool)
            else:
                self.b.call_patches += 1
        vargs, cargs = [], []
        for p in f.params:
            if p.ref:
                vt, ct = self.address(ctx, p.type)
                vargs.append(vt)
                cargs.append(ct)
            else:
                arg_type = p.type if p.type == "char" else self.rng.choice(["word", "byte"])
                e = self.expr(ctx, arg_type, min(depth, 2))
                vargs.append(render_v(e))
                cargs.append(render_c(e))
        return "%s(%s)" % (f.name, ", ".join(vargs)), "%s(%s)" % (f.name, ", ".join(cargs))

    # ---- statements ------------------------------------------------------
    def labels_left(self, ctx):
        """True while label-taking statements stay within the label budget."""
        used = self.b.labels + ctx["labels"]
        return used < self.label_rate * len(self.v) + 200 and used < MAX_LABEL - 800

    def block(self, ctx, indent, lines, depth):
        """Statements for about `lines` Veldrin lines; block locals first."""
        saved = len(ctx["locals"])
        if depth > 0 and self.rng.random() < 0.2 and lines > 3:
            self.local_decls(ctx, indent, self.rng.randint(1, 2), initialise=True, arrays=True)
        end = len(self.v) + max(1, lines)
        while len(self.v) < end:
            self.statement(ctx, indent, depth, end - len(self.v))
        del ctx["locals"][saved:]

    def local_decls(self, ctx, indent, count, initialise, arrays):
        for _ in range(count):
            if len(ctx["locals"]) >= 100:
                return
            r = self.rng.random()
            type_, ref, dims, texts = self.rng.choice(["word", "word", "byte", "char"]), 0, [], []
            if arrays and r < 0.2 and (self.b.dims < MAX_DIMS - 40 or ctx["block_depth"] > 0):
                vtext, n = self.dimension(2, 16)
                dims, texts = [n], [vtext]
            elif r < 0.35 and self.structs:
                type_ = self.rng.choice(self.structs)
                if self.rng.random() < 0.5:
                    ref = 1
            elif r < 0.45:
                ref = 1
            var = Var(self.name(self.rng.choice(WORDS)), type_, ref, dims, "l")
            if dims and ctx["block_depth"] == 0:
                self.b.dims += len(dims)
            vdecl, cdecl = self.v_declarator(var, texts), self.c_declarator(var, texts)
            if initialise and not dims and isinstance(type_, str) and not ref and self.rng.random() < 0.6:
                e = self.expr(ctx, type_ if type_ == "char" else self.rng.choice(["word", "byte"]), 2)
                vdecl += " = " + render_v(e)
                cdecl += " = " + render_c(e)
            self.emit(indent, "%s %s;" % (self.v_type(type_), vdecl), "%s %s;" % (c_type(type_), cdecl))
            ctx["locals"].append(var)

    def statement(self, ctx, indent, depth, room):
        r = self.rng.random()
        labels_ok = self.labels_left(ctx)
        nested = depth < 4 and room >= 4 and labels_ok
        if r < 0.05 and ctx["loops"] and labels_ok:
            self.loop_escape(ctx, indent)
        elif r < 0.17 and nested:
            self.if_statement(ctx, indent, depth, room)
        elif r < 0.22 and nested:
            self.while_statement(ctx, indent, depth, room)
        elif r < 0.24 and nested:
            self.repeat_statement(ctx, indent, depth, room)
        elif r < 0.26 and nested and room >= 8:
            self.select_statement(ctx, indent, depth, room)
        elif r < 0.34:
            self.inc_dec(ctx, indent)
        elif r < 0.42:
            call = self.call(ctx, None, 2)
            if call:
                self.emit(indent, call[0] + ";", call[1] + ";")
            else:
                self.assignment(ctx, indent)
        elif r < 0.45:
            self.reference_assignment(ctx, indent)
        elif r < 0.46:
            self.emit(indent, "/* %s */" % self.text(4), "/* %s */" % self.text(4))
        elif r < 0.47 and ctx["function"] and ctx["function"].result != "void" and labels_ok and depth > 0:
            self.return_statement(ctx, indent)
        else:
            self.assignment(ctx, indent)

    def assignment(self, ctx, indent):
        type_ = self.rng.choice(["word", "word", "word", "byte", "byte", "char"])
        target = self.place(ctx, type_)
        if not target:
            return self.emit(indent, "/* nothing */", "/* nothing */")
        if type_ == "char":
            e = self.expr(ctx, "char", 0)
        else:
            e = self.expr(ctx, self.rng.choice(["word", "byte"]),
                          self.rng.choice([0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5]))
        self.emit(indent, "%s = %s;" % (target[0], render_v(e)), "%s = %s;" % (target[1], render_c(e)))

    def reference_assignment(self, ctx, indent):
        refs = [v for v in self.scope_vars(ctx) if v.ref == 1 and not v.dims]
        if not refs:
            return self.assignment(ctx, indent)
        var = self.rng.choice(refs)
        if not isinstance(var.type, str) and self.rng.random() < 0.4:
            links = [f for f in var.type.fields() if f.ref and f.type is var.type and not f.dims]
            if links:
                f = links[0]
                cpath = "->" + ("u.s%d." % f.section if len(var.type.sections) > 1 else "")
                return self.emit(indent, "@%s = @%s.%s;" % (var.name, var.name, f.name),
                                 "%s = %s%s%s;" % (var.name, var.name, cpath, f.name))
        if self.rng.random() < 0.1:
            vt, ct = "NULL", "0"
        else:
            vt, ct = self.address(ctx, var.type)
        self.emit(indent, "@%s = %s;" % (var.name, vt), "%s = %s;" % (var.name, ct))

    def inc_dec(self, ctx, indent):
        target = self.place(ctx, self.rng.choice(["word", "byte"]))
        if not target:
            return self.assignment(ctx, indent)
        word = self.rng.choice(["inc", "inc", "dec"])
        ctarget = "(%s)" % target[1] if target[1].startswith("*") else target[1]
        self.emit(indent, "%s %s;" % (word, target[0]), "%s%s;" % (ctarget, "++" if word == "inc" else "--"))

    def cond_text(self, ctx, depth):
        c = self.condition(ctx, depth)
        return render_v(c), render_c(c)

    def if_statement(self, ctx, indent, depth, room):
        vc, cc = self.cond_text(ctx, self.rng.choice([0, 1, 1, 2]))
        self.emit(indent, "if %s then" % vc, "if (%s) {" % cc)
        ctx["labels"] += 2
        inner = self.rng.randint(1, max(1, min(room - 2, 12)))
        self.enter(ctx)
        self.block(ctx, indent + 1, inner, depth + 1)
        if self.rng.random() < 0.35 and room > inner + 4:
            ctx["labels"] += 1
            self.emit(indent, "else", "} else {")
            self.block(ctx, indent + 1, self.rng.randint(1, max(1, min(room - inner - 3, 8))), depth + 1)
        self.leave(ctx)
        self.emit(indent, "end", "}")

    def enter(self, ctx):
        ctx["block_depth"] += 1

    def leave(self, ctx):
        ctx["block_depth"] -= 1

    def while_statement(self, ctx, indent, depth, room):
        counter = self.place(ctx, self.rng.choice(["word", "byte"]), depth=0)
        ctx["labels"] += 4
        if counter and self.rng.random() < 0.7:
            limit = self.primary(ctx, "byte", 0)
            vc, cc = "%s < %s" % (counter[0], render_v(limit)), "%s < %s" % (counter[1], render_c(limit))
        else:
            ctx["labels"] -= 1
            vc, cc = self.cond_text(ctx, 1)
            counter = None
        self.emit(indent, "while %s do" % vc, "while (%s) {" % cc)
        ctx["loops"].append("while")
        self.enter(ctx)
        self.block(ctx, indent + 1, self.rng.randint(1, max(1, min(room - 3, 14))), depth + 1)
        if counter:
            ctarget = "(%s)" % counter[1] if counter[1].startswith("*") else counter[1]
            self.emit(indent + 1, "inc %s;" % counter[0], "%s++;" % ctarget)
        self.leave(ctx)
        ctx["loops"].pop()
        self.emit(indent, "end", "}")

    def repeat_statement(self, ctx, indent, depth, room):
        ctx["labels"] += 2
        self.emit(indent, "repeat", "do {")
        ctx["loops"].append("repeat")
        self.enter(ctx)
        self.block(ctx, indent + 1, self.rng.randint(1, max(1, min(room - 2, 10))), depth + 1)
        self.leave(ctx)
        ctx["loops"].pop()
        vc, cc = self.cond_text(ctx, 1)
        self.emit(indent, "until %s;" % vc, "} while (!(%s));" % cc)

    def select_statement(self, ctx, indent, depth, room):
        cases = self.rng.randint(1, 4)
        default = self.rng.random() < 0.6
        ctx["labels"] += cases + (cases if default else cases - 1) + 1
        self.emit(indent, "select", None)
        self.enter(ctx)
        share = max(1, (room - cases - 3) // (cases + 1))
        for index in range(cases):
            vc, cc = self.cond_text(ctx, 1)
            self.emit(indent, "case %s:" % vc, ("if (%s) {" if index == 0 else "} else if (%s) {") % cc)
            self.block(ctx, indent + 1, self.rng.randint(1, min(share, 6)), depth + 1)
        if default:
            self.emit(indent, "default:", "} else {")
            self.block(ctx, indent + 1, self.rng.randint(1, min(share, 6)), depth + 1)
        self.leave(ctx)
        self.emit(indent, "end", "}")

    def loop_escape(self, ctx, indent):
        vc, cc = self.cond_text(ctx, 0)
        ctx["labels"] += 2
        if ctx["loops"][-1] == "while" and self.rng.random() < 0.4:
            vword, cword = "loop", "continue;"
        else:
            vword, cword = "exit", "break;"
        self.emit(indent, "if %s then" % vc, "if (%s) {" % cc)
        self.emit(indent + 1, vword, cword)
        self.emit(indent, "end", "}")

    def return_statement(self, ctx, indent):
        f = ctx["function"]
        vc, cc = self.cond_text(ctx, 0)
        ctx["labels"] += 2
        e = self.expr(ctx, "char" if f.result == "char" else self.rng.choice(["word", "byte"]), 2)
        self.emit(indent, "if %s then" % vc, "if (%s) {" % cc)
        self.emit(indent + 1, "return %s;" % render_v(e), "return %s;" % render_c(e))
        self.emit(indent, "end", "}")

    # ---- functions and the program ---------------------------------------
    def body(self, f, lines, callable_):
        ctx = {"locals": [], "params": f.params if f else [], "function": f, "loops": [],
               "callable": callable_, "labels": 0, "block_depth": 0}
        self.local_decls(ctx, 1, self.rng.randint(4, 10), initialise=True, arrays=True)
        for scalar in ("word", "byte"):
            var = Var(self.name(self.rng.choice(WORDS)), scalar, 0, (), "l")
            ctx["locals"].append(var)
            self.emit(1, "%s %s;" % (scalar, var.name), "%s %s;" % (scalar, var.name))
        self.block(ctx, 1, lines, 0)
        if f and f.result != "void":
            e = self.expr(ctx, "char" if f.result == "char" else self.rng.choice(["word", "byte"]), 3)
            self.emit(1, "return %s;" % render_v(e), "return %s;" % render_c(e))
        self.b.labels += ctx["labels"]

    def generate(self):
        t = self.target
        self.emit(0, "// Generated Veldrin program (bench/compiler/progen.py).",
                  "/* Generated C twin of a Veldrin program (bench/compiler/progen.py). */")
        self.emit(0, None, "typedef unsigned short word;")
        self.emit(0, None, "typedef unsigned char byte;")
        self.gen_constants(min(MAX_CONSTANTS - 8, 12 + t // 400))
        self.gen_structs(min(MAX_TYPES - 8, 3 + t // 500))
        self.gen_globals(min(MAX_GLOBALS - 6, 12 + t // 350))
        count = min(MAX_FUNCTIONS - 4, 4 + t // 300)
        functions = [self.make_function(self.name("f_" + self.rng.choice(WORDS))) for _ in range(count)]
        forward = [f for f in functions[len(functions) // 3:] if self.rng.random() < 0.15]
        self.emit(0, "", "")
        for f in forward:
            f.forward = True
            vhead, chead, _ = self.signature(f)
            self.emit(0, vhead + ";", "%s %s();" % (C_SCALAR.get(f.result, "void"), f.name))
        declared = list(forward)
        budget = t - t // 100  # the last statement of a block may run over
        for number, f in enumerate(functions):
            if f not in declared:
                declared.append(f)
            f.defined = True
            self.b.labels += 1
            vhead, chead, cparams = self.signature(f)
            self.emit(0, "", "")
            self.emit(0, vhead, chead)
            for line in cparams:
                self.emit(0, None, line)
            self.emit(0, None, "{")
            share = max(10, (budget - len(self.v)) // (count + 1 - number) - 14)
            lines = self.rng.randint(share // 2, share * 3 // 2)
            self.body(f, lines, list(declared))
            self.emit(0, "end", "}")
        self.emit(0, "", "")
        self.b.labels += 1
        self.emit(0, "begin", "int main()\n{")
        self.body(None, max(10, budget - len(self.v) - 16), list(declared))
        self.emit(1, None, "return 0;")
        self.emit(0, "end", "}")
        return "\n".join(self.v) + "\n", "\n".join(self.c) + "\n"

    def stats(self):
        return {"lines": len(self.v), "labels": self.b.labels, "types": len(self.structs) + 5,
                "fields": self.b.fields, "globals": len(self.globals), "constants": len(self.constants),
                "params": self.b.params, "dims": self.b.dims, "pool": self.b.pool,
                "call_patches": self.b.call_patches, "data": self.b.data}


def generate(seed, lines):
    """Returns (veldrin_text, c_text, stats) for one seed and line target."""
    gen = Generator(seed, lines)
    vtext, ctext = gen.generate()
    return vtext, ctext, gen.stats()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--vld", required=True)
    parser.add_argument("--c")
    parser.add_argument("--stats", action="store_true")
    args = parser.parse_args()
    vtext, ctext, stats = generate(args.seed, args.lines)
    with open(args.vld, "w", newline="\n") as out:
        out.write(vtext)
    if args.c:
        with open(args.c, "w", newline="\n") as out:
            out.write(ctext)
    if args.stats:
        print(" ".join("%s=%d" % item for item in stats.items()), file=sys.stderr)


if __name__ == "__main__":
    main()
