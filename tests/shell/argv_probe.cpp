// Writes its arguments, one a line, to the file that ORV_ARGV_OUT names: the
// user-function tests see what a started program receives.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *out = std::getenv("ORV_ARGV_OUT");
    if (!out)
        return 2;
    const char *temp = std::getenv("ORV_ARGV_TEMP");
    // Written beside and renamed, so a reader never sees half a list.
    std::FILE *f = std::fopen(temp ? temp : out, "w");
    if (!f)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    if (temp)
        std::rename(temp, out);
    return 0;
}
