// The classic four-call regular-expression interface (compile, execute, destroy,
// error routine) over PCRE2's 16-bit library.
//
// Patterns and subjects carry their lengths, so a NUL is an ordinary character.
// Matching runs in UTF mode with "." taking line ends, and "^" and "$" standing
// only at the two ends of the subject handed in: a caller that searches the rest
// of a text from some position gets "^" at that position.
//
// These live in our namespace on purpose: the C library has POSIX functions of
// the same names with other signatures.
#pragma once

#include <QString>
#include <QtGlobal>

namespace orv {

struct TRegexpProgram;

// A compiled program, and where its last successful match lay: startp[0]/endp[0]
// the whole match, 1..9 the groups. A null start means the group took no part.
struct regexp {
    const char16_t *startp[10] = {};
    const char16_t *endp[10] = {};
    TRegexpProgram *program = nullptr;
};

// Receives every error text: compile errors (the library's message and the
// offset in the pattern) and match errors (a match or depth limit reached, an
// invalid subject). It may throw: it is only called after the library returned.
using regerrproc = void (*)(const QString &text);

// Null on error, after reporting it.
regexp *regcomp(const char16_t *pattern, qsizetype length);
// Nonzero when the subject holds a match; then startp/endp point into it. Zero
// for no match, and zero after reporting a match error. validUtf: the caller
// guarantees valid UTF-16 (no lone surrogate), which saves a scan of the whole
// subject on every call.
int regexec(regexp *prog, const char16_t *string, qsizetype length, bool validUtf = false);
void regdestroy(regexp *prog);
// Installs the routine process-wide and hands back the one it replaces.
regerrproc registerregerrproc(regerrproc proc);

} // namespace orv
