#!/usr/bin/python3
"""Writes valid HTML pages that together use every element and every attribute
the tag data marks current (support bit 8), read from the tag data's expanded
lines:  current_pages.py EXPANDED-LINES FOLDER
Each element stands where the standard allows it, with each of its attributes
that not every element has; one div carries those that every element has.
Prints the names of the pages written."""
import os
import sys

CURRENT = 8
VOID = set("area base br col embed hr img input link meta source track wbr".split())
# Values where the attribute's text is checked (numbers, addresses, references).
VALUES = {
    "colspan": "1", "rowspan": "1", "span": "1", "tabindex": "0", "maxlength": "5", "minlength": "1",
    "size": "2", "start": "1", "cols": "10", "rows": "2", "width": "10", "height": "10", "value": "1",
    "min": "1", "max": "9", "low": "2", "high": "8", "optimum": "5", "step": "1",
    "href": "a.htm", "src": "a.png", "action": "a.htm", "formaction": "a.htm", "cite": "a.htm",
    "data": "a.png", "poster": "a.png", "ping": "a.htm", "srcset": "a.png 1x", "imagesrcset": "a.png 1x",
    "sizes": "100vw", "imagesizes": "100vw", "datetime": "2024-01-01", "lang": "en", "hreflang": "en",
    "srclang": "en", "accept": "image/png", "media": "screen", "charset": "utf-8", "content": "text",
    "coords": "0,0,1,1", "usemap": "#m1", "style": "color: red", "pattern": "[a-z]+", "dirname": "d.dir",
    "itemtype": "https://schema.test/T", "itemid": "https://schema.test/1", "integrity": "sha256-x",
    "allow": "fullscreen", "color": "#fff", "is": "x-y",
}
REFERENCES = set("for list headers popovertarget anchor form itemref aria-labelledby aria-describedby "
                 "aria-controls aria-owns aria-flowto aria-activedescendant aria-details aria-errormessage".split())


def read(lines):
    """{element: {attribute: (takes a value, [current values])}}"""
    elements, element, attribute = {}, None, None
    for line in lines:
        depth = len(line) - len(line.lstrip("\t"))
        fields = line.lstrip("\t").split("~")
        support = int(fields[1]) if len(fields) > 1 and fields[1].isdigit() else 0
        if depth == 1:
            name = fields[0].lower()
            element = name if support & CURRENT and not name.startswith("!") else None
            attribute = None
            if element:
                elements[element] = {}
        elif depth == 2 and element:
            name = fields[0]
            attribute = None
            if name.startswith(("!", "@")) or not support & CURRENT:
                continue
            attribute = name.rstrip("=").lower()
            elements[element][attribute] = (name.endswith("="), [])
        elif depth == 3 and element and attribute:
            if not fields[0].startswith("!") and support & CURRENT:
                elements[element][attribute][1].append(fields[0])
    return elements


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        elements = read(f.read().split("\n"))
    common = set.intersection(*(set(a) for a in elements.values()))
    names = [0]

    def value(element, attribute):
        takes, values = elements[element][attribute]
        if not takes:
            return None
        if attribute in REFERENCES:
            return "ref"
        if values:
            return values[0]
        if attribute in VALUES:
            return VALUES[attribute]
        if attribute.startswith("on"):
            return "f()"
        names[0] += 1
        return "n%d" % names[0]

    def tag(element, inner="x", attributes=None):
        if element not in elements:
            return inner
        if attributes is None:
            attributes = set(elements[element]) - common
        text = ""
        for a in sorted(attributes):
            v = value(element, a)
            text += " " + a if v is None else ' %s="%s"' % (a, v)
        start = "<%s%s>" % (element, text)
        return start if element in VOID else start + inner + "</%s>" % element

    t = tag
    body = ['<p id="ref">r</p>', t("div", "x", common)]
    phrasing = ["a", "abbr", "b", "bdi", "bdo", "cite", "code", "data", "dfn", "em", "i", "kbd", "mark", "q", "s",
                "samp", "small", "span", "strong", "sub", "sup", "time", "u", "var", "del", "ins", "label", "output",
                "meter", "progress"]
    body.append("<p>" + " ".join(t(e) for e in phrasing) + " " + t("br") + t("wbr") + " " + t("img") + " " +
                t("button") + " " + t("input") + " " + t("embed") + " " + t("iframe", "") + "</p>")
    # tidy takes canvas for a block.
    body.append("<div>" + t("canvas", "c") + "</div>")
    body.append("<p>" + t("object", "o") + " " + t("ruby", "a" + t("rp", "(") + t("rt", "b") + t("rp", ")")) + "</p>")
    body.append('<map name="m1">' + t("area") + "</map>")
    body.append(t("audio", t("source") + "a"))
    body.append(t("video", t("track") + "v"))
    body.append(t("picture", t("source") + '<img src="a.png" alt="">'))
    inner = {"figure": "<p>f</p>" + t("figcaption"), "hgroup": t("h1") + "<p>h</p>", "pre": "x"}
    for e in ["address", "article", "aside", "blockquote", "footer", "header", "main", "nav", "section", "search",
              "pre", "figure", "dialog", "hgroup", "noscript"]:
        body.append(t(e, inner.get(e, "<p>x</p>")))
    body += [t(h) for h in ["h2", "h3", "h4", "h5", "h6"]]
    body.append(t("hr"))
    body.append(t("ul", t("li")))
    body.append(t("ol", t("li")))
    body.append(t("menu", t("li") + "\n" + t("li")))
    body.append(t("dl", t("dt") + t("dd")))
    body.append(t("details", t("summary") + "<p>d</p>"))
    body.append(t("form", t("fieldset", t("legend") + t("select", t("optgroup", t("option"))) + t("textarea", "t") +
                                        t("datalist", t("option")))))
    # A customizable select: a button first, showing the chosen option.
    body.append("<select><button>" + t("selectedcontent", "") + "</button>" + t("option") + "</select>")
    body.append(t("table", t("caption") + t("colgroup", t("col")) + t("thead", t("tr", t("th"))) +
                  t("tbody", t("tr", t("td"))) + t("tfoot", t("tr", t("td")))))
    body.append(t("template", "<p>" + t("slot") + "</p>"))
    body.append(t("script", "var x = 1;"))
    meta = set(elements.get("meta", {})) - common
    head = (t("meta", "", {"charset"} & meta) + t("title", "t") + t("base") + t("link") +
            t("meta", "", {"http-equiv", "content"} & meta) + t("meta", "", meta - {"charset", "http-equiv"}) +
            t("style", "p { color: red }"))
    page = ("<!DOCTYPE html>\n" + t("html", "\n" + t("head", head) + "\n" + t("body", "\n" + "\n".join(body) + "\n")
                                    + "\n") + "\n")
    os.makedirs(sys.argv[2], exist_ok=True)
    name = os.path.join(sys.argv[2], "current.html")
    with open(name, "w", encoding="utf-8") as f:
        f.write(page)
    # Every element that has no place above stands alone in a page of its own.
    for e in sorted(elements):
        if "<%s>" % e not in page and "<%s " % e not in page:
            other = os.path.join(sys.argv[2], "element-%s.html" % e)
            with open(other, "w", encoding="utf-8") as f:
                f.write('<!DOCTYPE html>\n<html lang="en">\n<head><meta charset="utf-8"><title>t</title></head>\n'
                        '<body>\n<p id="ref">r</p>\n%s\n</body>\n</html>\n' % t(e, "<p>x</p>"))
            print(other)
    print(name)


main()
