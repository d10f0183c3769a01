#!/usr/bin/env python3
"""Checks every coroutine (a function or lambda whose own body holds co_await, co_yield or
co_return) in the C++ sources and fails on anything that can dangle across a suspension:

- a parameter taken by reference (&, &&) or by pointer: the caller's object may be gone when the
  coroutine resumes; take it by value;
- a lambda coroutine with captures: the frame keeps a pointer to the closure, which is usually a
  temporary gone at the first suspension; pass what it needs as parameters by value;
- a member coroutine (a non-static member function) that does not keep its object alive first: its
  body starts with `auto self = shared_from_this();` (or `weak_from_this()`, or a `QPointer`
  guard of `this`) before its first suspension;
- a local reference (a declaration `T &name = ...`, a range-for `T &name : ...` or a structured
  binding `auto &[...]`) whose scope holds a later suspension: the object referred to may change
  or die meanwhile, and a temporary bound to it is one of the lifetimes GCC 12 gets wrong;
- an awaited operand that is not a name (`co_await f(x)`, `co_await obj->call()`): the temporaries
  of that full-expression live across the suspension, which GCC 12 mishandles; await a named
  future (`const auto pending = f(x); co_await pending;`).

Usage: check_coroutine_lifetimes.py ROOT [FOLDER ...] (default folders: src host tools tests bench
fuzz). Prints one line per fault and exits 1 when there is any.
"""
import os
import re
import sys

FOLDERS = ('src', 'host', 'tools', 'tests', 'bench', 'fuzz')
SUFFIXES = ('.h', '.cpp', '.hpp')
COROUTINE_KEYWORDS = {'co_await', 'co_yield', 'co_return'}
SUSPENSIONS = {'co_await', 'co_yield'}
CONTROL = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof', 'decltype', 'alignof', 'noexcept',
           'requires', 'static_assert', 'co_await', 'co_return', 'co_yield', 'throw', 'delete', 'new'}
HEADER_QUALIFIERS = {'const', 'noexcept', 'override', 'final', 'mutable', 'volatile', 'constexpr', 'consteval',
                     '&', '&&'}
# Ways a member coroutine keeps its object, or learns it has gone: a shared pointer to it (also
# through a `self()` helper returning one), a QPointer of this, or a weak alive token of the object
# (`std::weak_ptr<...> alive = m_alive;`) checked after each suspension.
KEEP_ALIVE = re.compile(r'\b(shared_from_this|weak_from_this)\s*\(|\bQPointer\s*<[^;]*\(\s*this\s*\)'
                        r'|\bQPointer\s*<[^;]*\{\s*this\s*\}|\bQPointer\s*<[^;]*=\s*this\b'
                        r'|=\s*self\s*\(\s*\)|\bweak_ptr\s*<[^;]*=\s*m_alive\s*;')

TOKEN = re.compile(r'''
    (?P<name>[A-Za-z_]\w*)
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<op>->\*|->|::|\.\.\.|<<=|>>=|&&|\|\||==|!=|<=|>=|\+\+|--|[-+*/%&|^!=<>]=|[{}()\[\];:,.<>*&+\-/%^|!~?=#])
  | (?P<space>\s+)
  | (?P<other>.)
''', re.VERBOSE | re.DOTALL)


def is_digit_separator(text, i):
    """Whether the quote at i separates digits (1'000) rather than opening a literal (u'x')."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_'"):
        j -= 1
    return j < i and text[j].isdigit()


def strip(text):
    """The text with comments, string and character literals blanked (newlines kept)."""
    out = []
    i = 0
    n = len(text)

    def blank(chunk):
        return ''.join('\n' if c == '\n' else ' ' for c in chunk)

    while i < n:
        c = text[i]
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(blank(text[i:end]))
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(blank(text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            open_paren = text.find('(', i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(')' + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + blank(text[i + 2:end - 1]) if end - i >= 3 else blank(text[i:end]))
            i = end
        elif c in '"\'':
            if c == "'" and is_digit_separator(text, i):
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + blank(text[i + 1:j]) + (c if j < n else ''))
            i = j + 1
        elif c == '#' and (i == 0 or text[text.rfind('\n', 0, i) + 1:i].strip() == ''):
            # A preprocessor line (with its continuations) is not code of a body.
            j = i
            while True:
                end = text.find('\n', j)
                if end < 0:
                    end = n
                    break
                if text[end - 1] != '\\':
                    break
                j = end + 1
            out.append(blank(text[i:end]))
            i = end
        else:
            out.append(c)
            i += 1
    return ''.join(out)


class Token:
    __slots__ = ('text', 'kind', 'line')

    def __init__(self, text, kind, line):
        self.text = text
        self.kind = kind
        self.line = line

    def __repr__(self):
        return f'{self.text}@{self.line}'


def tokenize(text):
    tokens = []
    line = 1
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        value = match.group()
        if kind != 'space':
            tokens.append(Token(value, kind, line))
        line += value.count('\n')
    return tokens


def pairs(tokens):
    """Index of the partner of every bracket ( [ { ) ] }."""
    partner = {}
    stack = []
    opening = {'(': ')', '[': ']', '{': '}'}
    for index, token in enumerate(tokens):
        if token.text in opening:
            stack.append(index)
        elif token.text in (')', ']', '}'):
            # Skip unmatched closers (macros that open in one place and close in another).
            while stack and opening[tokens[stack[-1]].text] != token.text:
                stack.pop()
            if stack:
                start = stack.pop()
                partner[start] = index
                partner[index] = start
    return partner


class Body:
    """A function or lambda body: the index of its { and its }, and the header before it."""

    def __init__(self, open_index, close_index, kind, params, captures, name, member, line=None):
        self.line = line  # where the header starts
        self.open = open_index
        self.close = close_index
        self.kind = kind  # 'function' or 'lambda'
        self.params = params  # (start, end) of the tokens inside the parameter list, or None
        self.captures = captures  # (start, end) inside the capture list, for a lambda
        self.name = name
        self.member = member  # a non-static member function (its object is reached through this)


def header_of(tokens, partner, brace, class_names, statics):
    """The Body whose { is at brace, or None when the block is not a function or lambda body."""
    i = brace - 1
    # Trailing return type: "-> Type" before the brace.
    j = i
    depth = 0
    while j >= 0:
        text = tokens[j].text
        if text in ('>', ')', ']'):
            if text == ')' or text == ']':
                if j not in partner:
                    break
                j = partner[j] - 1
                continue
            depth += 1
        elif text == '<':
            depth -= 1
        elif text == '->' and depth == 0:
            i = j - 1
            break
        elif text in (';', '{', '}') or (text == ')' and depth == 0):
            break
        elif tokens[j].kind not in ('name', 'op') or text in ('=', ',', '(') and depth == 0:
            break
        j -= 1
    while i >= 0 and tokens[i].text in HEADER_QUALIFIERS:
        i -= 1
    if i >= 0 and tokens[i].text == ')' and i in partner:
        # noexcept(...) or a requires-clause's parentheses sit after the parameter list.
        k = partner[i] - 1
        if k >= 0 and tokens[k].text in ('noexcept', 'requires'):
            i = k - 1
            while i >= 0 and tokens[i].text in HEADER_QUALIFIERS:
                i -= 1
    if i >= 0 and tokens[i].text == ']' and i in partner:
        # A lambda without a parameter list: [captures] { ... }
        start = partner[i]
        if is_lambda_introducer(tokens, start):
            return Body(brace, partner[brace], 'lambda', None, (start + 1, i), 'lambda', False, tokens[start].line)
        return None
    if i < 0 or tokens[i].text != ')' or i not in partner:
        return None
    params_open = partner[i]
    before = params_open - 1
    if before < 0:
        return None
    previous = tokens[before]
    if previous.text == ']' and before in partner and is_lambda_introducer(tokens, partner[before]):
        return Body(brace, partner[brace], 'lambda', (params_open + 1, i), (partner[before] + 1, before), 'lambda',
                    False, tokens[partner[before]].line)
    if previous.kind != 'name' and previous.text not in ('>', ')'):
        return None
    if previous.text in CONTROL:
        return None
    if previous.kind != 'name':
        return None  # operator calls, function-pointer headers: no coroutines among them
    # A function definition: "name(" preceded by a type, "Class::name(", or an operator.
    name_parts = [previous.text]
    k = before - 1
    while k >= 1 and tokens[k].text == '::' and tokens[k - 1].kind == 'name':
        name_parts.insert(0, tokens[k - 1].text)
        k -= 2
    qualified = len(name_parts) > 1
    owner = name_parts[-2] if qualified else None
    name = '::'.join(name_parts)
    # What stands before the name must end a type (a name, >, *, &) or be a specifier.
    if k < 0:
        return None
    head = tokens[k].text
    if head in ('=', '(', ',', 'return', '.', '->', '!', '&&', '||', '?', ':') and not qualified:
        return None
    if head in ('.', '->'):
        return None
    member = False
    if qualified and owner in class_names and (owner, name_parts[-1]) not in statics:
        member = True
    elif not qualified:
        # Defined inside a class body: the innermost enclosing { belongs to a class or struct.
        member = inside_class(tokens, partner, brace) and not is_static_declaration(tokens, k)
    return Body(brace, partner[brace], 'function', (params_open + 1, i), None, name, member, tokens[before].line)


def is_lambda_introducer(tokens, start):
    """Whether the [ at start opens a lambda's capture list (not a subscript or an attribute)."""
    if start + 1 < len(tokens) and tokens[start + 1].text == '[':
        return False  # [[attribute]]
    if start == 0:
        return True
    previous = tokens[start - 1]
    if previous.kind == 'name' and previous.text not in ('return', 'co_return', 'co_await', 'co_yield', 'throw'):
        return False
    if previous.text in (')', ']', '>') and previous.text != '>':
        return False
    return True


def inside_class(tokens, partner, brace):
    """Whether the block at brace sits directly in a class or struct body."""
    i = brace - 1
    while i >= 0:
        text = tokens[i].text
        if text == '}':
            if i in partner:
                i = partner[i] - 1
                continue
        elif text == '{':
            # Walk back over the class head to its keyword.
            j = i - 1
            while j >= 0 and tokens[j].text not in (';', '{', '}', ')'):
                if tokens[j].text in ('class', 'struct', 'union'):
                    return True
                j -= 1
            return False
        i -= 1
    return False


def is_static_declaration(tokens, head):
    i = head
    while i >= 0 and tokens[i].text not in (';', '{', '}', ':'):
        if tokens[i].text in ('static', 'friend'):
            return True
        i -= 1
    return False


def class_facts(tokens, partner):
    """Names of the classes and structs defined in the tokens, and their static members."""
    names = set()
    statics = set()
    for i, token in enumerate(tokens):
        if token.text in ('class', 'struct') and i + 1 < len(tokens) and tokens[i + 1].kind == 'name':
            j = i + 1
            while j < len(tokens) and tokens[j].text not in ('{', ';', '('):
                j += 1
            if j < len(tokens) and tokens[j].text == '{':
                name = tokens[i + 1].text
                if name in ('alignas',) and i + 2 < len(tokens):
                    continue
                # "class Q_DECL_EXPORT Name" and similar: the last name before ':' or '{'.
                k = i + 1
                last = name
                while k < j and tokens[k].text not in (':', 'final'):
                    if tokens[k].kind == 'name':
                        last = tokens[k].text
                    k += 1
                names.add(last)
                end = partner.get(j, len(tokens) - 1)
                k = j + 1
                while k < end:
                    if tokens[k].text == '{' and k in partner:
                        k = partner[k] + 1
                        continue
                    if tokens[k].text == 'static':
                        m = k + 1
                        while m < end and tokens[m].text not in (';', '(', '{', '='):
                            m += 1
                        if m < end and tokens[m].text == '(' and tokens[m - 1].kind == 'name':
                            statics.add((last, tokens[m - 1].text))
                    k += 1
    return names, statics


def split_top_level(tokens, start, end):
    """The comma-separated parts of tokens[start:end], ignoring commas inside brackets."""
    parts = []
    depth = 0
    current = []
    for i in range(start, end):
        text = tokens[i].text
        if text in ('(', '[', '{', '<'):
            depth += 1
        elif text in (')', ']', '}', '>'):
            depth -= 1
        elif text == '>>':
            depth -= 2
        if text == ',' and depth == 0:
            parts.append(current)
            current = []
        else:
            current.append(tokens[i])
    if current:
        parts.append(current)
    return parts


def declarator_of(part):
    """The tokens of a parameter's type and name, without a default argument."""
    depth = 0
    for index, token in enumerate(part):
        if token.text in ('(', '[', '{', '<'):
            depth += 1
        elif token.text in (')', ']', '}', '>'):
            depth -= 1
        elif token.text == '=' and depth == 0:
            return part[:index]
    return part


def indirect_parameter(part):
    """Whether a parameter's declarator takes a reference or a pointer at its top level."""
    depth = 0
    for token in declarator_of(part):
        if token.text in ('(', '[', '{', '<'):
            depth += 1
        elif token.text in (')', ']', '}', '>'):
            depth -= 1
        elif token.text == '>>':
            depth -= 2
        elif depth == 0 and token.text in ('&', '&&', '*'):
            return True
    return False


def find_bodies(tokens, partner, class_names, statics):
    bodies = {}
    for index, token in enumerate(tokens):
        if token.text == '{' and index in partner:
            body = header_of(tokens, partner, index, class_names, statics)
            if body:
                bodies[index] = body
    return bodies


def own_tokens(tokens, body, bodies):
    """Indices of the tokens of a body that are not inside a nested function or lambda body."""
    i = body.open + 1
    while i < body.close:
        if i in bodies:
            i = bodies[i].close + 1
            continue
        yield i
        i += 1


def awaited_operand_is_name(tokens, index):
    """co_await NAME, co_await *NAME, co_await std::move(NAME), followed by the end of the operand."""
    i = index + 1
    if tokens[i].text == '*':
        i += 1
    if tokens[i].text == 'std' and tokens[i + 1].text == '::' and tokens[i + 2].text == 'move' and \
            tokens[i + 3].text == '(' and tokens[i + 4].kind == 'name' and tokens[i + 5].text == ')':
        i += 6
    elif tokens[i].kind == 'name' and tokens[i].text not in COROUTINE_KEYWORDS:
        i += 1
    else:
        return False
    return tokens[i].text in (';', ')', ',', '}')


def enclosing_block_end(tokens, partner, index, body):
    """The end of the scope of a declaration at index: its innermost enclosing { } block, or a
    range-for's loop body."""
    # A range-for: the declaration sits in "for (" ... ")".
    i = index
    while i > body.open:
        text = tokens[i].text
        if text in (')', ']', '}') and i in partner and partner[i] < index:
            i = partner[i] - 1
            continue
        if text == '(' and i in partner and partner[i] > index:
            if tokens[i - 1].text == 'for':
                close = partner[i]
                after = close + 1
                if tokens[after].text == '{' and after in partner:
                    return partner[after]
                # A single statement body: up to its ';'.
                j = after
                while j < body.close and tokens[j].text != ';':
                    if tokens[j].text in ('(', '[', '{') and j in partner:
                        j = partner[j]
                    j += 1
                return j
            return partner[i]
        if text == '{' and i in partner and partner[i] > index:
            return partner[i]
        i -= 1
    return body.close


def reference_locals(tokens, partner, indices, body):
    """(index of the declared name, name) of each local reference declared in a body."""
    found = []
    for i in sorted(indices):
        token = tokens[i]
        if token.text not in ('&', '&&') or i + 2 >= len(tokens):
            continue
        previous = tokens[i - 1]
        # A declaration: a type ends before the & (a name, > or auto/const) ...
        if not (previous.kind == 'name' or previous.text == '>'):
            continue
        if previous.text in CONTROL or previous.text in ('co_await', 'return'):
            continue
        following = tokens[i + 1]
        if following.text == '[' and i + 1 in partner and tokens[partner[i + 1] + 1].text in ('=', ':'):
            found.append((i + 1, '[' + ' '.join(t.text for t in tokens[i + 2:partner[i + 1]]) + ']'))
            continue
        if following.kind != 'name':
            continue
        after = tokens[i + 2].text
        if after not in ('=', ':', '{'):
            continue
        # ... and the statement starts there: "a & b = c" as an expression has an operand before.
        j = i - 1
        while j > body.open and tokens[j].text not in (';', '{', '}', '(', ','):
            if tokens[j].text in ('=', 'return', '<<', '(', '+', '-', '?') or tokens[j].text in ('.', '->'):
                break
            j -= 1
        if tokens[j].text not in (';', '{', '}', '(', ','):
            continue
        if after == ':' and tokens[j].text != '(':
            continue  # a label or a bit-field, not a range-for
        found.append((i + 1, following.text))
    return found


def classes_of(texts):
    """The classes and structs the texts define, and their static member functions."""
    names = set()
    statics = set()
    for text in texts:
        tokens = tokenize(strip(text))
        more_names, more_statics = class_facts(tokens, pairs(tokens))
        names |= more_names
        statics |= more_statics
    return names, statics


def check_text(text, classes=None):
    """The faults of one source text, as (line, message). classes: classes_of the whole tree (by
    default the text's own)."""
    tokens = tokenize(strip(text))
    if not any(t.text in COROUTINE_KEYWORDS for t in tokens):
        return []
    tokens.append(Token(';', 'op', tokens[-1].line if tokens else 1))
    partner = pairs(tokens)
    class_names, statics = classes or class_facts(tokens, partner)
    bodies = find_bodies(tokens, partner, class_names, statics)
    faults = []
    # Fail closed: a coroutine keyword must sit in a body the check understands.
    covered = set()
    for body in bodies.values():
        covered.update(range(body.open, body.close))
    for index, token in enumerate(tokens):
        if token.text in COROUTINE_KEYWORDS and index not in covered and tokens[index - 1].text != 'operator':
            faults.append((token.line, f'{token.text} outside any function or lambda body this check recognises'))
    for body in sorted(bodies.values(), key=lambda b: b.open):
        own = list(own_tokens(tokens, body, bodies))
        keywords = [i for i in own if tokens[i].text in COROUTINE_KEYWORDS]
        if not keywords:
            continue
        line = body.line
        where = f'{body.name}'
        suspensions = [i for i in own if tokens[i].text in SUSPENSIONS]
        if body.params and suspensions:
            for part in split_top_level(tokens, *body.params):
                if indirect_parameter(part):
                    text_of = ' '.join(t.text for t in declarator_of(part))
                    faults.append((part[0].line, f'coroutine {where} takes "{text_of}" by reference or pointer; '
                                                 'take it by value'))
        if body.kind == 'lambda' and suspensions and body.captures and body.captures[1] > body.captures[0]:
            captured = ' '.join(t.text for t in tokens[body.captures[0]:body.captures[1]])
            faults.append((line, f'lambda coroutine captures [{captured}]; pass them as parameters by value'))
        if body.member and suspensions:
            first = suspensions[0]
            before = ' '.join(tokens[i].text for i in own if i < first)
            if not KEEP_ALIVE.search(before):
                faults.append((line, f'member coroutine {where} does not keep its object alive before its first '
                                     'suspension (auto self = shared_from_this();)'))
        own_set = set(own)
        for declared, name in reference_locals(tokens, partner, own_set, body):
            end = enclosing_block_end(tokens, partner, declared, body)
            later = [i for i in suspensions if declared < i < end]
            if later:
                faults.append((tokens[declared].line,
                               f'reference {name} in coroutine {where} lives across the suspension on line '
                               f'{tokens[later[0]].line}; hold a copy'))
        for i in suspensions:
            if tokens[i].text == 'co_await' and not awaited_operand_is_name(tokens, i):
                faults.append((tokens[i].line, f'co_await in {where} awaits an expression; await a named '
                                               'future (const auto pending = ...; co_await pending;)'))
    return [(line, message) for line, message in sorted(set(faults))]


def sources(root, folders):
    for folder in folders:
        for directory, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    path = os.path.join(directory, name)
                    with open(path, encoding='utf-8', errors='replace') as source:
                        yield os.path.relpath(path, root), source.read()


def check(root, folders=FOLDERS):
    texts = dict(sources(root, folders))
    classes = classes_of(texts.values())
    problems = []
    for path, text in texts.items():
        for line, message in check_text(text, classes):
            problems.append(f'{path}:{line}: {message}')
    return problems


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    root = argv[1]
    problems = check(root, argv[2:] or FOLDERS)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} coroutine lifetime fault(s)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
