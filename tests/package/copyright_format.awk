# Reads a Debian machine-readable copyright file (format 1.0) and prints
# one line for each thing in it a reader of that format would refuse or
# misread; prints nothing when the file is sound.
#   awk -f copyright_format.awk FILE
function fail(what) { print FILENAME ":" FNR ": " what; bad = 1 }
function end_paragraph() {
  if (!in_paragraph) return
  if (paragraph == 1) {
    if (fields["Format"] != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
      fail("the header paragraph lacks the format 1.0 URI (Format: " fields["Format"] ")")
  } else if ("Files" in fields) {
    if (!("Copyright" in fields)) fail("the Files paragraph ending here has no Copyright")
    if (!("License" in fields)) fail("the Files paragraph ending here has no License")
    else if (!has_text) used[fields["License"]] = FNR
  } else if ("License" in fields) {
    if (!has_text) fail("the License paragraph " fields["License"] " ending here has no text")
    if (fields["License"] in given) fail("a second License paragraph for " fields["License"])
    given[fields["License"]] = 1
  } else {
    fail("a paragraph that is neither Files nor License ends here")
  }
  in_paragraph = 0
  delete fields
}
BEGIN { paragraph = 0 }
/^$/ { end_paragraph(); next }
/^[ \t]+$/ { fail("a line of spaces only (an empty line in a text is \" .\")"); next }
/^[ \t]/ {
  if (!in_paragraph) fail("a continuation line outside a paragraph")
  if (field == "License") has_text = 1
  next
}
/^[A-Za-z0-9-]+:/ {
  if (!in_paragraph) { in_paragraph = 1; paragraph++ }
  field = substr($0, 1, index($0, ":") - 1)
  value = substr($0, index($0, ":") + 1)
  sub(/^[ \t]+/, "", value); sub(/[ \t]+$/, "", value)
  if (field in fields) fail("a second " field " field in one paragraph")
  fields[field] = value
  if (field == "License") {
    has_text = 0
    if (value == "") fail("a License field with no short name")
    else if (value ~ / / && value !~ / (or|and) /) fail("a space in the short name \"" value "\"")
  }
  next
}
{ fail("neither a field, a continuation nor an empty line: " $0) }
END {
  end_paragraph()
  if (paragraph == 0) fail("no paragraph at all")
  for (name in used)
    if (!(name in given)) { print FILENAME ": the licence " name " has no text and no License paragraph of its own"; bad = 1 }
  exit bad
}
