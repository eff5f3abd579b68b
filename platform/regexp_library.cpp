// The classic regular-expression calls over PCRE2 (16-bit code units).
#include "platform/regexp_library.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>

namespace orv {

struct TRegexpProgram {
    pcre2_code *code = nullptr;
    pcre2_match_data *match = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_jit_stack *jitStack = nullptr;
};

namespace {

regerrproc errorProc = nullptr;

// Backtracking memory and the JIT's stack are bounded, so a pathological pattern
// reports an error instead of taking the machine's memory.
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 8 * 1024 * 1024;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;

QString errorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (n < 0)
        return QStringLiteral("unknown error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), n);
}

void report(const QString &text)
{
    if (errorProc)
        errorProc(text);
}

void freeProgram(TRegexpProgram *p)
{
    if (!p)
        return;
    pcre2_match_context_free(p->context);
    pcre2_jit_stack_free(p->jitStack);
    pcre2_match_data_free(p->match);
    pcre2_code_free(p->code);
    delete p;
}

} // namespace

regexp *regcomp(const char16_t *pattern, qsizetype length)
{
    static const char16_t empty = 0;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *compiled =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern ? pattern : &empty), PCRE2_SIZE(std::max<qsizetype>(length, 0)),
                      PCRE2_UTF | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &code, &offset, nullptr);
    if (!compiled) {
        report(QStringLiteral("%1 at offset %2").arg(errorText(code)).arg(qulonglong(offset)));
        return nullptr;
    }
    auto *p = new TRegexpProgram;
    p->code = compiled;
    p->match = pcre2_match_data_create_from_pattern(compiled, nullptr);
    p->context = pcre2_match_context_create(nullptr);
    if (!p->match || !p->context) {
        freeProgram(p);
        report(QStringLiteral("out of memory"));
        return nullptr;
    }
    pcre2_set_heap_limit(p->context, kHeapLimitKiB);
    // Without JIT the interpreter does the same work, only slower.
    if (pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE) == 0) {
        p->jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (p->jitStack)
            pcre2_jit_stack_assign(p->context, nullptr, p->jitStack);
    }
    auto *prog = new regexp;
    prog->program = p;
    return prog;
}

int regexec(regexp *prog, const char16_t *string, qsizetype length, bool validUtf)
{
    if (!prog || !prog->program)
        return 0;
    std::fill(std::begin(prog->startp), std::end(prog->startp), nullptr);
    std::fill(std::begin(prog->endp), std::end(prog->endp), nullptr);
    static const char16_t empty = 0;
    const char16_t *subject = string ? string : &empty;
    TRegexpProgram &p = *prog->program;
    const int rc = pcre2_match(p.code, reinterpret_cast<PCRE2_SPTR>(subject), PCRE2_SIZE(std::max<qsizetype>(length, 0)),
                               0, validUtf ? PCRE2_NO_UTF_CHECK : 0, p.match, p.context);
    if (rc == PCRE2_ERROR_NOMATCH)
        return 0;
    if (rc < 0) {
        report(errorText(rc));
        return 0;
    }
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(p.match);
    const int pairs = std::min<int>(10, int(pcre2_get_ovector_count(p.match)));
    // rc is one more than the highest group set; 0 means the vector was too small,
    // which cannot happen with match data made from the pattern.
    const int set = rc == 0 ? pairs : std::min(rc, pairs);
    for (int i = 0; i < set; ++i) {
        if (ovector[2 * i] == PCRE2_UNSET)
            continue;
        // \K can put a start after its end; such a group counts as empty at its end.
        const PCRE2_SIZE end = ovector[2 * i + 1];
        prog->startp[i] = subject + std::min(ovector[2 * i], end);
        prog->endp[i] = subject + end;
    }
    return 1;
}

void regdestroy(regexp *prog)
{
    if (!prog)
        return;
    freeProgram(prog->program);
    delete prog;
}

regerrproc registerregerrproc(regerrproc proc)
{
    const regerrproc old = errorProc;
    errorProc = proc;
    return old;
}

} // namespace orv
