"""Fenced code blocks of a Markdown file, in order, with their info strings.

A block opens with a line of three backticks followed by an optional info
string ("veldrin run status=3") and closes with a line of three backticks.
Each block records the words of its info string, its text (every line ended
by a line feed) and the line number of its opening fence.
"""

from dataclasses import dataclass


@dataclass
class Block:
    info: list[str]
    text: str
    line: int

    def option(self, key, default=None):
        """The value of a key=value word of the info string."""
        for word in self.info[1:]:
            if word.startswith(key + "="):
                return word[len(key) + 1:]
        return default


def fenced_blocks(markdown_text):
    blocks = []
    lines = markdown_text.split("\n")
    i = 0
    while i < len(lines):
        stripped = lines[i].strip()
        if stripped.startswith("```"):
            info = stripped[3:].split()
            start = i + 1
            i = start
            while i < len(lines) and lines[i].strip() != "```":
                i += 1
            if i == len(lines):
                raise ValueError(f"line {start}: code block is never closed")
            body = "".join(line + "\n" for line in lines[start:i])
            blocks.append(Block(info, body, start))
        i += 1
    return blocks
