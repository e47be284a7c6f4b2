#!/usr/bin/python3
"""Reads an exported HTML page or an ODT document with the standard library's
own parsers and prints what a reader sees, one element per line:
    TAG<TAB>text    (line breaks inside an element as "|")
html: the elements h1..h6, p, b, i, title and meta charset; odt: the content's
paragraphs and headings (h<level>), with the style's italics marked as "i"."""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser


class PageReader(HTMLParser):
    KEEP = {"title", "h1", "h2", "h3", "h4", "h5", "h6", "p", "i", "b"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.out = []
        self.external = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and "charset" in attrs:
            self.out.append("meta\tcharset=" + attrs["charset"])
        for name in ("src", "href"):
            if name in attrs:
                self.external.append(attrs[name])
        if tag in ("script", "link", "img", "iframe"):
            self.external.append(tag)
        if tag == "br":
            for entry in self.stack:
                entry[1].append("|")
            return
        if tag in self.KEEP:
            self.stack.append([tag, [], attrs.get("class", ""), attrs.get("style", "")])

    def handle_endtag(self, tag):
        if self.stack and self.stack[-1][0] == tag:
            name, parts, cls, style = self.stack.pop()
            extra = ""
            if cls:
                extra += "." + cls
            if style:
                extra += "{" + style + "}"
            self.out.append(name + extra + "\t" + "".join(parts))

    def handle_data(self, data):
        for entry in self.stack:
            entry[1].append(data)


def read_html(path):
    reader = PageReader()
    with open(path, encoding="utf-8", errors="strict") as f:
        reader.feed(f.read())
    reader.close()
    for line in reader.out:
        print(line)
    for ref in reader.external:
        print("external\t" + ref)


NS = {
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "fo": "urn:oasis:names:xmlns:xsl-fo-compatible:1.0",
}
T = "{%s}" % NS["text"]
S = "{%s}" % NS["style"]
FO = "{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}"


def collapsed(text):
    # ODF's rule: runs of white space in the markup are one space.
    return re.sub(r"[ \t\r\n]+", " ", text) if text else ""


def text_of(element, italic_styles, marks):
    parts = []
    if element.text:
        parts.append(collapsed(element.text))
    for child in element:
        if child.tag == T + "line-break":
            parts.append("|")
        elif child.tag == T + "tab":
            parts.append("\t")
        elif child.tag == T + "s":
            parts.append(" " * int(child.get(T + "c", "1")))
        else:
            if child.get(T + "style-name") in italic_styles:
                marks.add("i")
            parts.append(text_of(child, italic_styles, marks))
        if child.tail:
            parts.append(collapsed(child.tail))
    return "".join(parts)


def visible(text):
    # What a word processor shows: no space at either end of a line, and no
    # tab at a line's end (Qt's writer puts one before each line break).
    lines = [line.strip(" ").rstrip("\t") for line in text.split("|")]
    return "|".join(lines)


def read_odt(path):
    with zipfile.ZipFile(path) as odt:
        print("mimetype\t" + odt.read("mimetype").decode("ascii"))
        root = ET.fromstring(odt.read("content.xml"))
    italic = set()
    margins = {}
    for style in root.iter(S + "style"):
        for props in style.iter(S + "paragraph-properties"):
            margin = props.get(FO + "margin-left", "0pt")
            if float(margin.rstrip("ptcmin")) != 0:
                margins[style.get(S + "name")] = margin
        for props in style.iter(S + "text-properties"):
            if props.get(FO + "font-style") == "italic":
                italic.add(style.get(S + "name"))
    body = root.find("{urn:oasis:names:tc:opendocument:xmlns:office:1.0}body")
    for element in body.iter():
        if element.tag in (T + "p", T + "h"):
            marks = set()
            if element.get(T + "style-name") in italic:
                marks.add("i")
            text = visible(text_of(element, italic, marks))
            tag = "p" if element.tag == T + "p" else "h" + element.get(T + "outline-level", "?")
            margin = margins.get(element.get(T + "style-name"))
            print(tag + ("." + "".join(sorted(marks)) if marks else "") +
                  ("{margin-left: " + margin + "}" if margin else "") + "\t" + text)


if __name__ == "__main__":
    {"html": read_html, "odt": read_odt}[sys.argv[1]](sys.argv[2])
