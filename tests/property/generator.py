"""Random well-defined Veldrin programs, built as program.py trees.

generate(seed) gives a Program whose every read is of written bytes, whose
every division has a divisor that cannot be 0, whose indices stay inside
their arrays and whose loops are counted, so that the model's output is the
only correct output. Functions are of two kinds: pure ones (they write only
their own locals; they may be called inside expressions, where the order of
loads around a call must not matter) and others (called as statements; they
may write globals and referenced variables and print).
"""
import random

from program import (BOOL, BYTE, CHAR, WORD, ADDITIVE, COMPARISONS, LOGIC, MULTIPLICATIVE, Asm, Assign, Binary,
                     Bool, Call, CallAssign, CallStmt, CharLit, Const, Constant, Designator, Function, If, Jump,
                     Lit, Local, Loop, Not, Null, NullTest, Program, Put, ReturnStmt, Select, Step, Struct, Var,
                     product)


# The compiler keeps 128 calls that wait for a body further down.
MAX_PLACEHOLDER_CALLS = 100
# Structures that locals may have: small ones, so that programs stay small.
MAX_LOCAL_STRUCT = 12


class Scope:
    """What a body can name: its locals by block, its parameters, the globals;
    plus which names it may write and the loops around the current point."""

    def __init__(self, gen, function):
        self.gen, self.function = gen, function
        self.blocks = [[]]
        self.params = list(function.params) if function else []
        self.loops = []
        self.loop_kinds = []
        self.counters = set()
        self.literal_only = False

    @property
    def pure(self):
        return self.function is not None and self.function.pure

    def locals(self):
        return [v for block in self.blocks for v in block]

    def visible(self):
        """name -> (Var, where) in the compiler's look-up order."""
        names = {}
        for v in self.gen.program.globals:
            if v.name != "pv":
                names[v.name] = (v, "global")
        for p in self.params:
            names[p.name] = (p, "param")
        for v in self.locals():
            names[v.name] = (v, "local")
        return names

    def writable(self, where):
        if where == "local":
            return True
        if where == "global":
            return not self.pure
        return where == "param"  # value parameters are the callee's own copies


class Generator:
    def __init__(self, seed, known_faults=False):
        self.rng = random.Random(seed)
        self.known_faults = known_faults
        self.program = Program()
        self.serial = 0
        self.nesting = 0  # open expr() calls: deep ones make only leaves
        self.placeholders = 0  # calls written before their callee's body
        self.pointer_targets = {}  # id(Var) of a reference -> elements it may index

    def name(self, prefix):
        self.serial += 1
        return f"{prefix}{self.serial}"

    def chance(self, p):
        return self.rng.random() < p

    # ------------------------------------------------------------ declarations

    def declare_constants(self):
        for _ in range(self.rng.randint(1, 4)):
            kind = self.rng.choice(["byte", "word", "char", "hash"])
            if kind == "byte":
                v = self.rng.randint(0, 255)
                c = Constant(self.name("K"), BYTE, v, str(v))
            elif kind == "word":
                v = self.rng.randint(256, 65535)
                c = Constant(self.name("K"), WORD, v, str(v))
            elif kind == "char":
                v = ord(self.rng.choice("abcXYZ09?*"))
                c = Constant(self.name("K"), CHAR, v, f"'{chr(v)}'")
            else:
                v = self.rng.randint(0, 255)
                c = Constant(self.name("K"), CHAR, v, f"#{v}")
            self.program.constants.append(c)

    def declare_structs(self):
        # S4: four bytes seen as two words or four bytes, the 4-byte result type.
        self.s4 = Struct("S4", [[("lo", WORD, []), ("hi", WORD, [])],
                                [("b0", BYTE, []), ("b1", BYTE, []), ("b2", BYTE, []), ("b3", BYTE, [])]])
        self.program.structs.append(self.s4)
        for _ in range(self.rng.randint(0, 2)):
            sections = []
            for _ in range(self.rng.randint(1, 3)):
                fields = []
                for _ in range(self.rng.randint(1, 3)):
                    ftype = self.rng.choice([BYTE, WORD, WORD, CHAR] + self.program.structs[-1:])
                    dims = [self.rng.randint(2, 3) for _ in range(self.rng.choice([0, 0, 1, 2]))]
                    if ftype.size * product(dims) > 24:
                        dims = []
                    fields.append((self.name("f"), ftype, dims))
                sections.append(fields)
            self.program.structs.append(Struct(self.name("T"), sections))

    def declare_globals(self):
        types = [BYTE, WORD, CHAR] + self.program.structs
        self.program.globals += [Var(self.name("g"), BYTE), Var(self.name("g"), WORD), Var(self.name("g"), self.s4, [3])]
        for _ in range(self.rng.randint(1, 5)):
            t = self.rng.choice(types)
            dims = [self.rng.randint(2, 4) for _ in range(self.rng.choice([0, 0, 1, 2]))]
            if t.size * product(dims) > 32:
                dims = []
            self.program.globals.append(Var(self.name("g"), t, dims))
        for t in (BYTE, WORD, self.s4):
            if self.chance(0.6):
                self.program.globals.append(Var(self.name("gp"), t, [], 1))

    # ------------------------------------------------------------ expressions

    def designators(self, scope, want, write=False):
        """Designators of type `want` (a Prim or Struct) reachable in scope."""
        out = []
        for name, (var, where) in scope.visible().items():
            if name in scope.counters and write:
                continue
            if write and not scope.writable(where):
                continue
            if var.ref:
                target = self.pointer_targets.get(id(var), 0)
                if target == 0 or (write and scope.pure):
                    continue
                if var.type is want:
                    out.append(lambda v=var: Designator(v.name, [], want))
                    if target > 1:
                        out.append(lambda v=var, n=target: Designator(
                            v.name, [("pindex", self.index(scope, n))], want))
                if hasattr(var.type, "fields"):
                    # Fields through the reference, of the object or of the
                    # n-th one from it.
                    for prefix in [[]] + ([[("pindex", None, target)]] if target > 1 else []):
                        for f in var.type.fields.values():
                            out += self.paths(scope, var.name, f.type, f.dims, prefix + [("field", f.name)], want, 1)
                continue
            out += self.paths(scope, var.name, var.type, var.dims, [], want)
        return out

    def paths(self, scope, name, type_, dims, steps, want, depth=0):
        out = []
        if dims:
            idx = ("index", None, dims)
            return self.paths(scope, name, type_, [], steps + [idx], want, depth)
        if type_ is want:
            out.append(lambda s=list(steps): Designator(name, self.fill(scope, s), want))
        if hasattr(type_, "fields") and depth < 3:
            for f in type_.fields.values():
                out += self.paths(scope, name, f.type, f.dims, steps + [("field", f.name)], want, depth + 1)
        return out

    def fill(self, scope, steps):
        filled = []
        for step in steps:
            if step[0] == "index":
                filled.append(("index", [self.index(scope, d) for d in step[2]]))
            elif step[0] == "pindex" and len(step) == 3:
                filled.append(("pindex", self.index(scope, step[2])))
            else:
                filled.append(step)
        return filled

    def index(self, scope, n):
        """An index below n."""
        r = self.rng.random()
        if r < 0.4 or self.nesting > 3:
            return Lit(self.rng.randrange(n))
        if r < 0.6 and scope.loops:
            counter = self.rng.choice(scope.loops)
            return Binary("%", Binary("-", counter, Lit(1)), Lit(n))
        return Binary("%", self.expr(scope, self.rng.choice([BYTE, WORD]), 1), Lit(n))

    def leaf(self, scope, want):
        choices = []
        if want is BYTE:
            choices.append(lambda: Lit(self.rng.choice([0, 1, 2, 7, 100, 127, 128, 200, 254, 255,
                                                        self.rng.randint(0, 255)])))
        elif want is WORD:
            choices.append(lambda: Lit(self.rng.choice([256, 257, 1000, 32767, 32768, 65534, 65535,
                                                        self.rng.randint(256, 65535)])))
        elif want is CHAR:
            choices.append(lambda: CharLit(ord(self.rng.choice("aZ0 ?'")), "quote"))
            choices.append(lambda: CharLit(self.rng.randint(0, 255), "hash"))
        elif want is BOOL:
            return Bool(self.chance(0.5))
        constant_choices = [lambda c=c: Const(c) for c in self.program.constants if c.type is want]
        choices += constant_choices
        found = self.designators(scope, want)
        choices += found * 2
        if scope.literal_only:
            choices = choices[:1] + [c for c in choices[1:] if c in constant_choices]
        elif want is BYTE and scope.loops:
            choices.append(lambda: self.rng.choice(scope.loops))
        return self.rng.choice(choices)()

    def call_choices(self, scope, want):
        out = []
        for f in self.callable(scope, pure_only=True):
            if f.result is want and not f.result_ref:
                out.append(lambda f=f: self.call(scope, f))
            elif f.result_ref and f.result is want:
                out.append(lambda f=f: self.call(scope, f))
            elif f.result is self.s4 and want in (BYTE, WORD):
                names = ["lo", "hi"] if want is WORD else ["b0", "b1", "b2", "b3"]
                out.append(lambda f=f, n=names: self.call(scope, f, [("field", self.rng.choice(n))]))
        return out

    def callable(self, scope, pure_only):
        """Functions that the current body may call without making a cycle;
        once many calls wait for a body further down, only those above."""
        limit = scope.function.rank if scope.function else len(self.program.functions)
        return [f for f in self.program.functions if f.rank < limit and (f.pure or not pure_only)
                and (self.placeholders < MAX_PLACEHOLDER_CALLS or not self.below(scope, f))]

    def below(self, scope, f):
        """Whether f's body comes after the current body in the text."""
        return scope.function is not None and self.program.order.index(f) > self.program.order.index(scope.function)

    def call(self, scope, f, steps=(), address=0):
        if self.below(scope, f):
            self.placeholders += 1
        return Call(f, self.arguments(scope, f), steps, address)

    def arguments(self, scope, f):
        args = []
        for k, p in enumerate(f.params):
            if f.recursive and k == 0:
                args.append(Binary("%", self.expr(scope, self.rng.choice([BYTE, WORD]), 2), Lit(5)))
            elif p.ref:
                args.append(self.reference_to(scope, p.type))
            else:
                args.append(self.expr(scope, self.rng.choice([p.type, BYTE, WORD]), 2))
        return args

    def reference_to(self, scope, type_):
        """@x for a variable x of `type_` whose address can be passed on."""
        found = self.designators(scope, type_)
        candidates = []
        for make in found:
            d = make()
            if not d.steps or d.steps[0][0] != "pindex":
                candidates.append(d)
        d = self.rng.choice(candidates)
        d.address = 1
        return d

    def expr(self, scope, want, depth):
        self.nesting += 1
        try:
            return self.expr_at(scope, want, depth)
        finally:
            self.nesting -= 1

    def expr_at(self, scope, want, depth):
        if scope.literal_only:
            return self.leaf(scope, want)
        if self.nesting > 4:
            depth = 0
        if depth <= 0 or self.chance(0.25):
            if want in (BYTE, WORD) and self.chance(0.15) and self.nesting <= 3:
                calls = self.call_choices(scope, want)
                if calls:
                    return self.rng.choice(calls)()
            return self.leaf(scope, want)
        if want is BOOL:
            return self.condition(scope, depth)
        r = self.rng.random()
        if r < 0.1:
            return Not(self.expr(scope, want, depth - 1))
        if r < 0.2 and self.nesting <= 3:
            calls = self.call_choices(scope, want)
            if calls:
                return self.rng.choice(calls)()
        op = self.rng.choice(LOGIC + ADDITIVE * 2 + MULTIPLICATIVE)
        if want is WORD:
            left_type, right_type = self.rng.choice([(WORD, WORD), (WORD, BYTE), (BYTE, WORD)])
        else:
            left_type = right_type = BYTE
        left = self.expr(scope, left_type, depth - 1)
        right = self.expr(scope, right_type, depth - 1)
        if op in ("/", "%"):
            right = self.divisor(scope, right_type, right, depth)
        return Binary(op, left, right)

    def divisor(self, scope, type_, operand, depth):
        r = self.rng.random()
        if r < 0.3:
            return Lit(self.rng.randint(1, 255) if type_ is BYTE else self.rng.randint(256, 65535))
        if r < 0.7:
            return Binary("|", operand, Lit(self.rng.choice([1, 3, 129])))
        k = self.rng.randint(1, 254)
        return Binary("+", Binary("%", operand, Lit(k)), Lit(1))

    def condition(self, scope, depth):
        r = self.rng.random()
        if r < 0.15 and depth > 1:
            return Binary(self.rng.choice(LOGIC), self.condition(scope, depth - 1), self.condition(scope, depth - 1))
        if r < 0.22:
            return Not(self.condition(scope, depth - 1))
        if r < 0.27:
            return Bool(self.chance(0.5))
        if r < 0.33:
            refs = [v for v, where in scope.visible().values() if v.ref]
            if refs:
                v = self.rng.choice(refs)
                return NullTest(Designator(v.name, [], v.type, 1), self.rng.choice(["=", "!="]))
        if r < 0.38:
            return Binary(self.rng.choice(COMPARISONS), self.leaf(scope, CHAR), self.leaf(scope, CHAR))
        left_type, right_type = self.rng.choice([(BYTE, BYTE), (WORD, WORD), (BYTE, WORD), (WORD, BYTE)])
        return Binary(self.rng.choice(COMPARISONS), self.expr(scope, left_type, depth - 1),
                      self.expr(scope, right_type, depth - 1))

    def deep(self, scope, want):
        """A long chain of nested parentheses and operators."""
        e = self.leaf(scope, want)
        for _ in range(self.rng.randint(10, 40)):
            op = self.rng.choice(("+", "-", "^", "|", "&", "*"))
            other = self.leaf(scope, want)
            e = Binary(op, e, other) if self.chance(0.5) else Binary(op, other, e)
        return e

    # ------------------------------------------------------------ statements

    def block(self, scope, budget, depth):
        scope.blocks.append([])
        statements = []
        for _ in range(self.rng.randint(0, budget)):
            statements.append(self.statement(scope, depth))
        scope.blocks.pop()
        return statements

    def statement(self, scope, depth):
        kinds = ["assign"] * 6 + ["local"] * 2 + ["step"] * 2
        if not scope.pure:
            kinds += ["put"] * 4 + ["call"] * 2 + ["asm"]
        if depth < 3:
            kinds += ["if"] * 2 + ["select", "while", "repeat"]
        if scope.loops:
            kinds += ["jump"]
        if scope.function and scope.function.result is not None:
            kinds += ["return"]
        elif self.chance(0.05):
            kinds += ["return"]
        for _ in range(20):
            made = getattr(self, "make_" + self.rng.choice(kinds))(scope, depth)
            if made is not None:
                return made
        return Put(self.expr(scope, BYTE, 2)) if not scope.pure else Local(Var(self.name("l"), BYTE), Lit(0))

    def make_assign(self, scope, depth):
        want = self.rng.choice([BYTE, WORD, WORD, CHAR, self.s4])
        targets = self.designators(scope, want, write=True)
        if not targets:
            return None
        target = self.rng.choice(targets)()
        if want is self.s4:
            sources = self.designators(scope, want) + [
                lambda f=f: self.call(scope, f) for f in self.callable(scope, True)
                if f.result is self.s4]
            return Assign(target, self.rng.choice(sources)())
        if want is CHAR:
            return Assign(target, self.leaf(scope, CHAR))
        value_type = self.rng.choice([BYTE, WORD])
        value = self.deep(scope, value_type) if self.chance(0.05) else self.expr(scope, value_type, 4)
        return Assign(target, value)

    def make_local(self, scope, depth):
        if self.chance(0.2):
            pointer = self.local_reference(scope)
            if pointer is not None:
                return pointer
        t = self.rng.choice([BYTE, WORD, WORD, self.s4] +
                            [s for s in self.program.structs[1:] if s.size <= MAX_LOCAL_STRUCT])
        # A local may hide a global or parameter of its own type (so that a
        # variable of every type stays reachable for references).
        hide = [v for v, where in scope.visible().values()
                if where != "local" and not v.ref and v.type is t and not v.dims]
        name = self.rng.choice(hide).name if hide and self.chance(0.15) else self.name("l")
        if t in (BYTE, WORD) and self.chance(0.7):
            local = Local(Var(name, t), self.expr(scope, self.rng.choice([BYTE, WORD]), 3))
            scope.blocks[-1].append(local.var)
            return local
        name = self.name("l")  # only a local with an initialiser may hide a name its initialiser uses
        if t in (BYTE, WORD):
            var = Var(name, t, [self.rng.randint(2, 3) for _ in range(self.rng.randint(1, 2))])
        else:
            var = Var(name, t)
        statements = [Local(var, None)] + self.initialise(scope, var)
        scope.blocks[-1].append(var)
        return Sequence(statements)

    def local_reference(self, scope):
        """T @lp = @x[k]; for an array x of byte, word or S4 elements in
        scope (a local one lies in the stack segment)."""
        arrays = [v for v, where in scope.visible().values()
                  if not v.ref and len(v.dims) == 1 and v.type in (BYTE, WORD, self.s4)]
        if not arrays:
            return None
        target = self.rng.choice(arrays)
        k = self.rng.randrange(target.dims[0])
        var = Var(self.name("lp"), target.type, [], 1)
        local = Local(var, Designator(target.name, [("index", [Lit(k)])], target.type, 1))
        self.pointer_targets[id(var)] = target.dims[0] - k
        scope.blocks[-1].append(var)
        return local

    def initialise(self, scope, var):
        """Assignments that write every byte of var."""
        out = []
        for steps, type_ in self.every_element(var.type, var.dims, []):
            value = self.leaf(scope, type_) if type_ is CHAR else self.expr(scope, self.rng.choice([BYTE, WORD]), 2)
            out.append(Assign(Designator(var.name, steps, type_), value))
        return out

    def every_element(self, type_, dims, steps):
        if dims:
            out = []
            for number in range(product(dims)):
                indices, rest = [], number
                for d in reversed(dims):
                    indices.insert(0, Lit(rest % d))
                    rest //= d
                out += self.every_element(type_, [], steps + [("index", indices)])
            return out
        if hasattr(type_, "fields"):
            out = []
            for section in type_.sections:
                for f in section:
                    out += self.every_element(f.type, f.dims, steps + [("field", f.name)])
            return out
        return [(steps, type_)]

    def make_step(self, scope, depth):
        want = self.rng.choice([BYTE, WORD])
        targets = self.designators(scope, want, write=True)
        if not targets:
            return None
        return Step(self.rng.choice(["inc", "dec"]), self.rng.choice(targets)())

    def make_put(self, scope, depth):
        return Put(self.expr(scope, self.rng.choice([BYTE, WORD]), 4))

    def make_asm(self, scope, depth):
        return Asm("nop")

    def make_call(self, scope, depth):
        functions = self.callable(scope, pure_only=False)
        if not functions:
            return None
        f = self.rng.choice(functions)
        call = self.call(scope, f)
        if f.result_ref and self.chance(0.5) and not scope.pure:
            return CallAssign(call, self.expr(scope, self.rng.choice([BYTE, WORD]), 2))
        return CallStmt(call)

    def make_if(self, scope, depth):
        condition = self.condition(scope, 3)
        then = self.block(scope, 3, depth + 1)
        otherwise = self.block(scope, 3, depth + 1) if self.chance(0.5) else None
        return If(condition, then, otherwise)

    def make_select(self, scope, depth):
        cases = [(self.condition(scope, 2), self.block(scope, 2, depth + 1)) for _ in range(self.rng.randint(0, 3))]
        default = self.block(scope, 2, depth + 1) if self.chance(0.5) else None
        return Select(cases, default)

    def make_while(self, scope, depth, kind="while"):
        counter = self.name("c")
        bound = self.rng.randint(1, 4)
        counter_var = Var(counter, BYTE)
        scope.blocks[-1].append(counter_var)
        scope.counters.add(counter)
        counter_ref = Designator(counter, [], BYTE)
        scope.loops.append(counter_ref)
        scope.loop_kinds.append((kind, counter, bound))
        body = self.block(scope, 4, depth + 1)
        scope.loops.pop()
        scope.loop_kinds.pop()
        return Loop(kind, counter, bound, body)

    def make_repeat(self, scope, depth):
        return self.make_while(scope, depth, "repeat")

    def make_jump(self, scope, depth):
        kind, counter, bound = scope.loop_kinds[-1]
        if self.chance(0.5):
            return Jump("exit")
        if kind == "while":
            return Jump("loop")
        # In a repeat, "loop" goes back to the top past the test: only while
        # the counter is below its bound.
        return If(Binary("<", Designator(counter, [], BYTE), Lit(bound)), [Jump("loop")])

    def make_return(self, scope, depth):
        f = scope.function
        if f is None or f.result is None:
            return ReturnStmt()
        return self.return_of(scope, f)

    def return_of(self, scope, f):
        if f.result_ref:
            ref_params = [p for p in f.params if p.ref and p.type is f.result]
            d = Designator(ref_params[0].name, [], f.result, 1)
            return ReturnStmt(d, f)
        if f.result is self.s4:
            sources = self.designators(scope, self.s4)
            if not sources:
                return None
            return ReturnStmt(self.rng.choice(sources)(), f)
        return ReturnStmt(self.expr(scope, self.rng.choice([BYTE, WORD]), 4), f)

    # ------------------------------------------------------------ program

    def declare_functions(self):
        count = self.rng.randint(1, 5)
        for rank in range(count):
            result, result_ref = self.rng.choice([(None, 0), (BYTE, 0), (WORD, 0), (WORD, 0), (self.s4, 0),
                                                  (WORD, 1), (BYTE, 1)])
            params = [Var(self.name("a"), self.rng.choice([BYTE, WORD]), [], 0)
                      for _ in range(self.rng.randint(0, 3))]
            pure = result is not None and self.chance(0.7)
            if result_ref or (not pure and self.chance(0.4)):
                position = self.rng.randint(0, len(params))
                params.insert(position, Var(self.name("r"), result if result_ref else WORD, [], 1))
            f = Function(self.name("fn"), result, result_ref, params, pure)
            f.rank = rank
            f.recursive = False
            if self.chance(0.25):
                # n counts the depth down; acc is passed on.
                f = Function(self.name("fr"), WORD, 0, [Var(self.name("n"), BYTE), Var(self.name("a"), WORD)], True)
                f.recursive = True
            f.rank = rank
            f.groups_forward = self.grouping(f.params)
            f.groups_definition = self.grouping(f.params)
            self.program.functions.append(f)

    def grouping(self, params):
        groups = []
        for p in params:
            if groups and groups[-1][0].type is p.type and self.chance(0.6):
                groups[-1].append(p)
            else:
                groups.append([p])
        return groups

    def define_function(self, f):
        scope = Scope(self, f)
        for p in f.params:
            if p.ref:
                self.pointer_targets[id(p)] = 1
        if f.recursive:
            f.body = flatten(self.recursive_body(scope, f))
            return
        body = self.block(scope, 5, 1)
        if f.result is not None:
            scope.blocks.append([])
            if f.result is self.s4:
                local = Var(self.name("l"), self.s4)
                body += [Local(local, None)] + self.initialise(scope, local)
                scope.blocks[-1].append(local)
            end = self.return_of(scope, f)
            body.append(end)
            scope.blocks.pop()
        f.body = flatten(body)

    def recursive_body(self, scope, f):
        """if n = 0 then return E; end  ...  return f(n - 1, E) op E;"""
        n, acc = (Designator(p.name, [], p.type) for p in f.params)
        scope.counters.add(f.params[0].name)  # the body never writes n
        body = [If(Binary("=", n, Lit(0)), [ReturnStmt(self.rng.choice([acc, self.expr(scope, WORD, 2)]), f)])]
        body += self.block(scope, 3, 1)
        inner = Call(f, [Binary("-", n, Lit(1)), self.expr(scope, self.rng.choice([BYTE, WORD]), 2)])
        other = self.expr(scope, self.rng.choice([BYTE, WORD]), 2)
        op = self.rng.choice(("+", "-", "^", "|", "*"))
        whole = Binary(op, inner, other) if self.chance(0.5) else Binary(op, other, inner)
        return body + [ReturnStmt(whole, f)]

    def main_program(self):
        scope = Scope(self, None)
        body = []
        scope.literal_only = True
        for var in self.program.globals:
            if var.name != "pv" and not var.ref:
                body += self.initialise(scope, var)
        scope.literal_only = False
        for var in self.program.globals:
            if var.ref:
                body.append(self.point(scope, var))
        body += self.block(scope, 12, 1)
        body += self.dump(self.program.globals)
        self.program.main = flatten(body)

    def dump(self, variables):
        """put() of every byte and word element of the variables."""
        out = []
        for var in variables:
            if var.name == "pv" or var.ref:
                continue
            for steps, type_ in self.every_element(var.type, var.dims, []):
                if type_ in (BYTE, WORD):
                    out.append(Put(Designator(var.name, steps, type_)))
        return out

    def point(self, scope, ref):
        """@ref = @x[k]: a reference to an element of an array of its type, or
        to a plain variable; remembers how many elements lie from there."""
        arrays = [v for v in self.program.globals if v.type is ref.type and not v.ref and v.name != "pv"]
        if not arrays:
            self.pointer_targets[id(ref)] = 0
            return Assign(Designator(ref.name, [], ref.type, 1), Null())
        target = self.rng.choice(arrays)
        if target.dims and len(target.dims) == 1:
            k = self.rng.randrange(target.dims[0])
            self.pointer_targets[id(ref)] = target.dims[0] - k
            value = Designator(target.name, [("index", [Lit(k)])], ref.type, 1)
        elif target.dims:
            self.pointer_targets[id(ref)] = 1
            value = Designator(target.name, [("index", [Lit(0)] * len(target.dims))], ref.type, 1)
        else:
            self.pointer_targets[id(ref)] = 1
            value = Designator(target.name, [], ref.type, 1)
        return Assign(Designator(ref.name, [], ref.type, 1), value)

    def generate(self):
        self.declare_constants()
        self.declare_structs()
        self.declare_globals()
        self.declare_functions()
        order = list(self.program.functions)
        self.rng.shuffle(order)
        self.program.order = order
        for f in order:
            self.define_function(f)
        self.main_program()
        return self.program


class Sequence:
    """Statements that the generator makes together; flattened into the block."""

    def __init__(self, statements):
        self.statements = statements


def flatten(statements):
    out = []
    for s in statements:
        if isinstance(s, Sequence):
            out += flatten(s.statements)
        else:
            for child in _child_lists(s):
                child[:] = flatten(child)
            out.append(s)
    return out


def _child_lists(s):
    if isinstance(s, If):
        return [s.then] + ([s.otherwise] if s.otherwise is not None else [])
    if isinstance(s, Select):
        return [body for _, body in s.cases] + ([s.default] if s.default is not None else [])
    if isinstance(s, Loop):
        return [s.body]
    return []


def generate(seed, known_faults=False):
    return Generator(seed, known_faults).generate()
