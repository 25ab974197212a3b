"""The tree of a generated Veldrin program, with two readings of every node:
its source text, and its meaning in a small model of the language (unsigned
8- and 16-bit arithmetic with wrap-around, byte-addressed storage in which
structure sections overlay each other, far references as region and offset).

The model runs the program and gives the list of values its put() calls print.
It also checks that the program is well defined: a read of a byte never
written, a division by zero, an index out of range or a run longer than the
step budget raise Undefined, so that a reducer cannot turn a program into one
whose output means nothing.
"""

LOGIC = ("|", "^", "&")
COMPARISONS = ("<", "<=", "=", "!=", ">=", ">")
ADDITIVE = ("+", "-")
MULTIPLICATIVE = ("*", "/", "%")
PRIORITY = {**{op: 1 for op in LOGIC}, **{op: 2 for op in COMPARISONS},
            **{op: 3 for op in ADDITIVE}, **{op: 4 for op in MULTIPLICATIVE}}
PRIMARY = 5


class Undefined(Exception):
    """The program does something whose result the language leaves open."""


# ---------------------------------------------------------------- types

class Prim:
    def __init__(self, name, size):
        self.name, self.size = name, size

    def __repr__(self):
        return self.name


BYTE, WORD, CHAR = Prim("byte", 1), Prim("word", 2), Prim("char", 1)
BOOL = Prim("", 1)  # conditions only; no variable has it


class Field:
    def __init__(self, name, type_, dims, offset):
        self.name, self.type, self.dims, self.offset = name, type_, dims, offset


class Struct:
    def __init__(self, name, sections):
        """sections: lists of (name, type, dims); each section starts at 0."""
        self.name = name
        self.sections = []
        self.size = 0
        for section in sections:
            offset, fields = 0, []
            for fname, ftype, dims in section:
                fields.append(Field(fname, ftype, dims, offset))
                offset += ftype.size * product(dims)
            self.sections.append(fields)
            self.size = max(self.size, offset)
        self.fields = {f.name: f for section in self.sections for f in section}

    def source(self):
        lines = [f"struct {self.name}"]
        for k, section in enumerate(self.sections):
            if k:
                lines.append("section")
            for f in section:
                lines.append(f"  {f.type.name} {f.name}{dims_text(f.dims)};")
        lines.append("end")
        return lines


def product(dims):
    n = 1
    for d in dims:
        n *= d
    return n


def dims_text(dims):
    return "".join(f"[{d}]" for d in dims)


def wrap(value, type_):
    return value & (0xFF if type_.size == 1 else 0xFFFF)


# ---------------------------------------------------------------- storage

class Ptr:
    def __init__(self, region, offset):
        self.region, self.offset = region, offset


class Region:
    """The bytes of one variable; a reference variable holds a Ptr instead."""

    def __init__(self, size, name):
        self.data = bytearray(size)
        self.known = bytearray(size)
        self.name = name
        self.pointer = None  # for reference variables: Ptr, or "NULL"

    def read(self, offset, size):
        if offset < 0 or offset + size > len(self.data):
            raise Undefined(f"read outside {self.name}")
        if not all(self.known[offset:offset + size]):
            raise Undefined(f"read of unwritten bytes of {self.name}")
        return bytes(self.data[offset:offset + size])

    def write(self, offset, raw):
        if offset < 0 or offset + len(raw) > len(self.data):
            raise Undefined(f"write outside {self.name}")
        self.data[offset:offset + len(raw)] = raw
        self.known[offset:offset + len(raw)] = b"\x01" * len(raw)


def to_bytes(value, size):
    return value.to_bytes(size, "little") if isinstance(value, int) else bytes(value)


class Var:
    """A global, local or parameter: a type, dimensions, reference level 0/1."""

    def __init__(self, name, type_, dims=(), ref=0):
        self.name, self.type, self.dims, self.ref = name, type_, list(dims), ref

    def size(self):
        return (4 if self.ref else self.type.size) * product(self.dims)

    def declarator(self):
        return ("@" if self.ref else "") + self.name + dims_text(self.dims)


# ---------------------------------------------------------------- run state

class Exit(Exception):
    pass


class Continue(Exception):
    pass


class Return(Exception):
    def __init__(self, value=None):
        self.value = value


class Frame:
    def __init__(self, function):
        self.function = function
        self.scopes = [{}]
        self.params = {}


class Machine:
    def __init__(self, program, step_budget):
        self.program = program
        self.globals = {v.name: Region(v.size(), v.name) for v in program.globals}
        self.frames = []
        self.output = []
        self.steps = 0
        self.step_budget = step_budget

    def step(self):
        self.steps += 1
        if self.steps > self.step_budget:
            raise Undefined("too many steps")

    def frame(self):
        return self.frames[-1]

    def lookup(self, name):
        """Locals, then parameters, then globals, as the compiler looks names up."""
        frame = self.frame()
        for scope in reversed(frame.scopes):
            if name in scope:
                return scope[name]
        if name in frame.params:
            return frame.params[name]
        if name in self.globals:
            return self.globals[name], self.program.global_vars[name]
        raise Undefined(f"unknown name {name}")

    def declare_local(self, var):
        region = Region(var.size(), var.name)
        self.frame().scopes[-1][var.name] = (region, var)
        return region

    def call(self, function, args):
        if len(self.frames) > 64:
            raise Undefined("recursion too deep")
        frame = Frame(function)
        for param, value in zip(function.params, args):
            region = Region(param.size(), param.name)
            if param.ref:
                region.pointer = value
            else:
                region.write(0, to_bytes(value, param.type.size))
            frame.params[param.name] = (region, param)
        self.frames.append(frame)
        try:
            run_block(self, function.body)
            result = None
        except Return as r:
            result = r.value
        finally:
            self.frames.pop()
        if function.result is not None and result is None:
            raise Undefined(f"{function.name} ends without a result")
        return result


def run_block(machine, statements):
    frame = machine.frame()
    frame.scopes.append({})
    try:
        for statement in statements:
            machine.step()
            statement.run(machine)
    finally:
        frame.scopes.pop()


# ---------------------------------------------------------------- places

class Place:
    """Where a designator leads: bytes of a region, their type, what is left
    of the dimensions, and whether the bytes hold a reference."""

    def __init__(self, region, offset, type_, dims, ref):
        self.region, self.offset, self.type, self.dims, self.ref = region, offset, type_, dims, ref

    def follow(self):
        ptr = self.region.pointer
        if not isinstance(ptr, Ptr):
            raise Undefined(f"reference {self.region.name} is NULL or unset")
        return Place(ptr.region, ptr.offset, self.type, [], 0)

    def load(self):
        if self.ref:
            return self.region.pointer
        raw = self.region.read(self.offset, self.type.size)
        return int.from_bytes(raw, "little") if isinstance(self.type, Prim) else raw

    def store(self, value):
        if self.ref:
            self.region.pointer = value
        else:
            self.region.write(self.offset, to_bytes(value, self.type.size))


# ---------------------------------------------------------------- expressions

class Expr:
    priority = PRIMARY

    def text(self, context=0):
        """The source, in parentheses when the surrounding operator binds as
        tightly (context = the priority the text must exceed)."""
        inner = self.bare()
        return f"({inner})" if self.priority <= context else inner


class Lit(Expr):
    def __init__(self, value):
        self.value = value
        self.type = BYTE if value <= 255 else WORD

    def bare(self):
        return str(self.value)

    def eval(self, m):
        return self.value


class CharLit(Expr):
    def __init__(self, code, form):
        self.value, self.form, self.type = code, form, CHAR

    def bare(self):
        return f"'{chr(self.value)}'" if self.form == "quote" else f"#{self.value}"

    def eval(self, m):
        return self.value


class Bool(Expr):
    def __init__(self, value):
        self.value, self.type = value, BOOL

    def bare(self):
        return "TRUE" if self.value else "FALSE"

    def eval(self, m):
        return int(self.value)


class Const(Expr):
    def __init__(self, constant):
        self.constant, self.type = constant, constant.type

    def bare(self):
        return self.constant.name

    def eval(self, m):
        return self.constant.value


class Designator(Expr):
    """name [indices...] then steps: ("index", [exprs]) for all dimensions of
    a component, ("pindex", expr) for a reference, ("field", name); `address`
    is the number of "@" in front (0 or 1)."""

    def __init__(self, name, steps, type_, address=0):
        self.name, self.steps, self.type, self.address = name, steps, type_, address

    def bare(self):
        out = ("@" if self.address else "") + self.name
        for step in self.steps:
            if step[0] == "index":
                out += "".join(f"[{e.text()}]" for e in step[1])
            elif step[0] == "pindex":
                out += f"[{step[1].text()}]"
            else:
                out += "." + step[1]
        return out

    def place(self, m):
        region, var = m.lookup(self.name)
        return walk(m, Place(region, 0, var.type, list(var.dims), var.ref), self.steps, self.address)

    def eval(self, m):
        place = self.place(m)
        if self.address and not place.ref:
            return Ptr(place.region, place.offset)
        return place.load()


def walk(m, place, steps, address):
    for step in steps:
        kind = step[0]
        if kind == "index":
            number = 0
            for dim, e in zip(place.dims, step[1]):
                i = e.eval(m)
                if i >= dim:
                    raise Undefined("index out of range")
                number = number * dim + i
            element = 4 if place.ref else place.type.size
            place = Place(place.region, place.offset + number * element, place.type, [], place.ref)
        elif kind == "pindex":
            i = step[1].eval(m)
            target = place.follow()
            place = Place(target.region, target.offset + i * place.type.size, place.type, [], 0)
        else:
            if place.ref:
                place = place.follow()
            f = place.type.fields[step[1]]
            place = Place(place.region, place.offset + f.offset, f.type, list(f.dims), 0)
    if not address and place.ref:
        place = place.follow()
    return place


class Null(Expr):
    type = None

    def bare(self):
        return "NULL"

    def eval(self, m):
        return "NULL"


class NullTest(Expr):
    """@p = NULL or @p != NULL for a reference p."""
    priority = 2

    def __init__(self, ref, op):
        self.ref, self.op, self.type = ref, op, BOOL

    def bare(self):
        return f"{self.ref.text(2)} {self.op} NULL"

    def eval(self, m):
        is_null = self.ref.eval(m) == "NULL"
        return int(is_null if self.op == "=" else not is_null)


class Binary(Expr):
    def __init__(self, op, left, right):
        self.op, self.left, self.right = op, left, right
        self.priority = PRIORITY[op]
        if op in COMPARISONS:
            self.type = BOOL
        elif left.type is BOOL:
            self.type = BOOL
        else:
            self.type = WORD if WORD in (left.type, right.type) else left.type

    def bare(self):
        p = self.priority
        return f"{self.left.text(p - 1)} {self.op} {self.right.text(p)}"

    def eval(self, m):
        a, b = self.left.eval(m), self.right.eval(m)
        op = self.op
        if op in COMPARISONS:
            return int({"<": a < b, "<=": a <= b, "=": a == b, "!=": a != b, ">=": a >= b, ">": a > b}[op])
        if op in ("/", "%") and b == 0:
            raise Undefined("division by zero")
        value = {"|": a | b, "^": a ^ b, "&": a & b, "+": a + b, "-": a - b, "*": a * b,
                 "/": a // b if b else 0, "%": a % b if b else 0}[op]
        return value if self.type is BOOL else wrap(value, self.type)


class Not(Expr):
    def __init__(self, operand):
        self.operand, self.type = operand, operand.type

    def bare(self):
        return "!" + self.operand.text(4)

    def text(self, context=0):
        # "!" may only begin an expression, so it always stands in parentheses.
        return f"({self.bare()})"

    def eval(self, m):
        v = self.operand.eval(m)
        return v ^ 1 if self.type is BOOL else wrap(~v, self.type)


class Call(Expr):
    """f(args) with optional field steps on a structure result; `address` 1
    takes a reference result itself instead of the object it points to."""

    def __init__(self, function, args, steps=(), address=0):
        self.function, self.args, self.steps, self.address = function, args, list(steps), address
        t = function.result
        for step in self.steps:
            t = t.fields[step[1]].type
        self.type = t

    def bare(self):
        args = ", ".join(a.text() for a in self.args)
        fields = "".join("." + s[1] for s in self.steps)
        return ("@" if self.address else "") + f"{self.function.name}({args}){fields}"

    def eval(self, m):
        args = []
        for param, a in zip(self.function.params, self.args):
            v = a.eval(m)
            args.append(v if param.ref else wrap(v, param.type))
        result = m.call(self.function, args)
        f = self.function
        if f.result_ref:
            if self.address:
                return result
            holder = Region(0, f.name)
            holder.pointer = result
            return Place(holder, 0, f.result, [], 1).follow().load()
        if not self.steps:
            return result
        holder = Region(f.result.size, f.name)
        holder.write(0, to_bytes(result, f.result.size))
        return walk(m, Place(holder, 0, f.result, [], 0), self.steps, 0).load()


def coerce(value, target_type, target_ref):
    if target_ref or not isinstance(target_type, Prim):
        return value
    return wrap(value, target_type)


# ---------------------------------------------------------------- statements

class Stmt:
    line = 0

    def lines(self, indent):
        return [(indent, self.head())]


class Assign(Stmt):
    def __init__(self, target, value):
        self.target, self.value = target, value

    def head(self):
        return f"{self.target.text()} = {self.value.text()};"

    def run(self, m):
        place = self.target.place(m)
        value = self.value.eval(m)
        if self.target.address:
            place.region.pointer = value
        else:
            place.store(coerce(value, place.type, 0))


class CallAssign(Stmt):
    """f(args) = value; through a function that returns a reference."""

    def __init__(self, call, value):
        self.call, self.value = call, value

    def head(self):
        return f"{self.call.text()} = {self.value.text()};"

    def run(self, m):
        f = self.call.function
        args = [a.eval(m) if p.ref else wrap(a.eval(m), p.type) for p, a in zip(f.params, self.call.args)]
        holder = Region(0, f.name)
        holder.pointer = m.call(f, args)
        place = Place(holder, 0, f.result, [], 1).follow()
        place.store(coerce(self.value.eval(m), place.type, 0))


class Step(Stmt):
    def __init__(self, keyword, target):
        self.keyword, self.target = keyword, target

    def head(self):
        return f"{self.keyword} {self.target.text()};"

    def run(self, m):
        place = self.target.place(m)
        place.store(wrap(place.load() + (1 if self.keyword == "inc" else -1), place.type))


class Put(Stmt):
    def __init__(self, value):
        self.value = value

    def head(self):
        return f"put({self.value.text()});"

    def run(self, m):
        m.output.append((wrap(self.value.eval(m), WORD), self.line))


class CallStmt(Stmt):
    def __init__(self, call):
        self.call = call

    def head(self):
        return f"{self.call.text()};"

    def run(self, m):
        self.call.eval(m)


class Local(Stmt):
    def __init__(self, var, init):
        self.var, self.init = var, init

    def head(self):
        init = f" = {self.init.text()}" if self.init is not None else ""
        return f"{self.var.type.name} {self.var.declarator()}{init};"

    def run(self, m):
        value = self.init.eval(m) if self.init is not None else None
        region = m.declare_local(self.var)
        if self.init is not None:
            Place(region, 0, self.var.type, [], self.var.ref).store(coerce(value, self.var.type, self.var.ref))


class Asm(Stmt):
    def __init__(self, text):
        self.text = text

    def head(self):
        return f"asm {self.text}"

    def run(self, m):
        pass


class Jump(Stmt):
    def __init__(self, keyword):
        self.keyword = keyword

    def head(self):
        return self.keyword

    def run(self, m):
        raise Exit() if self.keyword == "exit" else Continue()


class ReturnStmt(Stmt):
    def __init__(self, value=None, function=None):
        self.value, self.function = value, function

    def head(self):
        return "return" if self.value is None else f"return {self.value.text()};"

    def run(self, m):
        if self.value is None:
            raise Return(None)
        value = self.value.eval(m)
        f = self.function
        raise Return(value if f.result_ref or not isinstance(f.result, Prim) else wrap(value, f.result))


def block_lines(statements, indent):
    out = []
    for s in statements:
        out.extend(s.lines(indent))
    return out


class If(Stmt):
    def __init__(self, condition, then, otherwise=None):
        self.condition, self.then, self.otherwise = condition, then, otherwise

    def lines(self, indent):
        out = [(indent, f"if {self.condition.text()} then")] + block_lines(self.then, indent + 1)
        if self.otherwise is not None:
            out += [(indent, "else")] + block_lines(self.otherwise, indent + 1)
        return out + [(indent, "end")]

    def run(self, m):
        if self.condition.eval(m):
            run_block(m, self.then)
        elif self.otherwise is not None:
            run_block(m, self.otherwise)


class Select(Stmt):
    def __init__(self, cases, default=None):
        self.cases, self.default = cases, default

    def lines(self, indent):
        out = [(indent, "select")]
        for condition, body in self.cases:
            out += [(indent, f"case {condition.text()}:")] + block_lines(body, indent + 1)
        if self.default is not None:
            out += [(indent, "default:")] + block_lines(self.default, indent + 1)
        return out + [(indent, "end")]

    def run(self, m):
        for condition, body in self.cases:
            if condition.eval(m):
                run_block(m, body)
                return
        if self.default is not None:
            run_block(m, self.default)


class Loop(Stmt):
    """A counted loop: the counter (a local byte of the enclosing block) is
    set to 0 and increased first thing in the body, so that "loop" cannot
    skip it; the body never writes it. kind: "while" or "repeat"."""

    def __init__(self, kind, counter, bound, body):
        self.kind, self.counter, self.bound, self.body = kind, counter, bound, body

    def lines(self, indent):
        out = [(indent, f"byte {self.counter} = 0;")]
        if self.kind == "while":
            out.append((indent, f"while {self.counter} < {self.bound} do"))
        else:
            out.append((indent, "repeat"))
        out.append((indent + 1, f"inc {self.counter};"))
        out += block_lines(self.body, indent + 1)
        out.append((indent, "end" if self.kind == "while" else f"until {self.counter} >= {self.bound};"))
        return out

    def run(self, m):
        counter = m.declare_local(Var(self.counter, BYTE))
        counter.write(0, b"\x00")
        frame = m.frame()
        while True:
            if self.kind == "while" and counter.data[0] >= self.bound:
                return
            m.step()
            counter.data[0] = (counter.data[0] + 1) & 0xFF
            frame.scopes.append({})
            try:
                for statement in self.body:
                    m.step()
                    statement.run(m)
            except Continue:
                continue
            except Exit:
                return
            finally:
                frame.scopes.pop()
            if self.kind == "repeat" and counter.data[0] >= self.bound:
                return


# ---------------------------------------------------------------- program

class Constant:
    def __init__(self, name, type_, value, text):
        self.name, self.type, self.value, self.text = name, type_, value, text


class Function:
    def __init__(self, name, result, result_ref, params, pure):
        self.name, self.result, self.result_ref, self.params, self.pure = name, result, result_ref, params, pure
        self.body = []
        self.groups_forward = None
        self.groups_definition = None

    def result_text(self):
        if self.result is None:
            return "void"
        return self.result.name + (" @" if self.result_ref else "")

    def head(self, groups):
        parts = []
        for group in groups:
            parts.append(group[0].type.name + " " + ", ".join(("@" if p.ref else "") + p.name for p in group))
        space = "" if self.result_ref else " "
        return f"{self.result_text()}{space}{self.name}({'; '.join(parts)})"


PUT_ROUTINE_NIBBLES = (("BH", "shr     DL,CL"), ("BH", "and     DL,15"), ("BL", "shr     DL,CL"), ("BL", "and     DL,15"))


def put_routine_lines():
    """put(v) prints v as four hexadecimal digits and a line feed through
    DOS function 02h; the digits are computed by the asm lines alone."""
    lines = ["void put(word v)", "  pv = v;", "  asm mov     BX,DS:[0]", "  asm mov     CL,4"]
    for register, isolate in PUT_ROUTINE_NIBBLES:
        for text in (f"mov     DL,{register}", isolate, "cmp     DL,10", "sbb     DH,DH", "not     DH",
                     "and     DH,7", "add     DL,DH", "add     DL,48", "mov     AH,2", "int     21H"):
            lines.append("  asm " + text)
    lines += ["  asm mov     DL,10", "  asm mov     AH,2", "  asm int     21H", "end"]
    return lines


class Program:
    """Constants, structures, globals (pv, at data offset 0, first), the put
    routine, functions (each declared ahead and defined in `order`), main."""

    def __init__(self):
        self.constants = []
        self.structs = []
        self.globals = [Var("pv", WORD)]
        self.functions = []
        self.order = []
        self.main = []

    @property
    def global_vars(self):
        return {v.name: v for v in self.globals}

    def source_lines(self):
        """The text as (indent, text) pairs; numbers the Put statements."""
        out = []
        for c in self.constants:
            out.append((0, f"define {c.name} {c.text}"))
        for s in self.structs:
            out += [(0, line) for line in s.source()]
        by_type = {}
        for v in self.globals:
            by_type.setdefault(v.type.name, []).append(v)
        for type_name, vs in by_type.items():
            out.append((0, f"{type_name} {', '.join(v.declarator() for v in vs)};"))
        out += [(0, line) for line in put_routine_lines()]
        for f in self.functions:
            out.append((0, f.head(f.groups_forward) + ";"))
        for f in self.order:
            out.append((0, f.head(f.groups_definition)))
            out += block_lines(f.body, 1)
            out.append((0, "end"))
        out.append((0, "begin"))
        out += block_lines(self.main, 1)
        out.append((0, "end"))
        return out

    def source(self):
        lines = self.source_lines()
        number_puts(self, lines)
        return "".join("  " * indent + text + "\n" for indent, text in lines)

    def run(self, step_budget=20000):
        """The values that put() prints, each with the source line of its call."""
        self.source()
        machine = Machine(self, step_budget)
        machine.frames.append(Frame(None))
        try:
            run_block(machine, self.main)
        except Return:
            pass
        return machine.output


def number_puts(program, lines):
    """Gives every Put statement the source line (1-based) of its text."""
    puts = []
    collect_puts(program.order, puts, functions=True)
    collect_puts(program.main, puts)
    texts = {}
    for s in puts:
        texts.setdefault(s.head(), []).append(s)
    for number, (_, text) in enumerate(lines, 1):
        if text in texts and texts[text]:
            texts[text].pop(0).line = number


def collect_puts(items, out, functions=False):
    if functions:
        for f in items:
            collect_puts(f.body, out)
        return
    for s in items:
        if isinstance(s, Put):
            out.append(s)
        for child in children(s):
            collect_puts(child, out)


def children(statement):
    if isinstance(statement, If):
        return [statement.then] + ([statement.otherwise] if statement.otherwise is not None else [])
    if isinstance(statement, Select):
        return [body for _, body in statement.cases] + ([statement.default] if statement.default is not None else [])
    if isinstance(statement, Loop):
        return [statement.body]
    return []
