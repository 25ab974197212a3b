"""Shrinks a failing program while it keeps failing in the same way.

A candidate is the program with one edit: a statement removed, a structured
statement replaced by one of its blocks, an expression replaced by one of its
operands or by a small literal, a function or global dropped. The model runs
the candidate again, so a candidate that the edit made ill-defined (a read of
an unwritten variable, a loop that never ends) is refused by the model and
never counts as failing. Edits are tried in rounds until none applies.
"""
import copy

from program import Binary, Expr, Lit, Loop, Not, Select, If, Stmt, Undefined


SKIPPED_ATTRIBUTES = {"function", "constant", "type", "var"}


def walk_sites(program):
    """Every place an edit can be made, in a fixed order, as (kind, holder, key)."""
    sites = []
    seen = set()

    def visit(node):
        if id(node) in seen:
            return
        seen.add(id(node))
        for key, value in list(vars(node).items()):
            if key in SKIPPED_ATTRIBUTES:
                continue
            visit_value(node, key, value)

    def visit_value(holder, key, value):
        if isinstance(value, list):
            if value and all(isinstance(v, Stmt) for v in value):
                for i in range(len(value)):
                    sites.append(("statement", value, i))
            for i, item in enumerate(value):
                visit_value(value, i, item)
        elif isinstance(value, tuple):
            for item in value:
                if isinstance(item, (Expr, Stmt, list)):
                    visit_value(None, None, item)
        elif isinstance(value, Expr):
            if holder is not None:
                sites.append(("expression", holder, key))
            visit(value)
        elif isinstance(value, Stmt):
            visit(value)

    for function in program.order:
        visit_value(function, "body", function.body)
    visit_value(program, "main", program.main)
    return sites


def replacements_of_statement(statement):
    out = [[]]
    if isinstance(statement, If):
        out += [statement.then] + ([statement.otherwise] if statement.otherwise is not None else [])
    elif isinstance(statement, Select):
        out += [body for _, body in statement.cases]
        if statement.default is not None:
            out.append(statement.default)
    elif isinstance(statement, Loop):
        out.append([])
    return out


def replacements_of_expression(expression):
    out = []
    if isinstance(expression, Binary):
        out += [expression.left, expression.right]
    elif isinstance(expression, Not):
        out.append(expression.operand)
    if not isinstance(expression, Lit) and expression.type is not None and expression.type.name in ("byte", "word"):
        out += [Lit(0), Lit(1)]
    return out


def candidates(program):
    """Yields edited deep copies of program, largest cuts first."""
    for index in range(len(program.order)):
        edited = copy.deepcopy(program)
        f = edited.order.pop(index)
        edited.functions = [g for g in edited.functions if g.name != f.name]
        yield edited
    for index in range(1, len(program.globals)):
        edited = copy.deepcopy(program)
        edited.globals.pop(index)
        yield edited
    count = len(walk_sites(program))
    for number in range(count):
        kind = walk_sites(program)[number][0]
        options = range(4) if kind == "statement" else range(4)
        for option in options:
            edited = copy.deepcopy(program)
            _, holder, key = walk_sites(edited)[number]
            if kind == "statement":
                choices = replacements_of_statement(holder[key])
                if option >= len(choices):
                    break
                holder[key:key + 1] = choices[option]
            else:
                current = holder[key] if isinstance(holder, list) else getattr(holder, key)
                choices = replacements_of_expression(current)
                if option >= len(choices):
                    break
                if isinstance(holder, list):
                    holder[key] = choices[option]
                else:
                    setattr(holder, key, choices[option])
            yield edited


def reduce(program, still_fails, log=lambda text: None):
    """The smallest program reached from `program` for which still_fails(p,
    expected output) holds; expected comes from the model."""
    current = program
    progress = True
    while progress:
        progress = False
        for candidate in candidates(current):
            try:
                expected = candidate.run()
            except Undefined:
                continue
            except (AttributeError, KeyError, TypeError, IndexError):
                continue
            if still_fails(candidate, expected):
                current = candidate
                progress = True
                log(f"reduced to {len(current.source().splitlines())} lines")
                break
    return current
