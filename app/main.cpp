#include <cstdio>
#include <cstring>

#include <QApplication>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvik %s\n", MORVIK_VERSION_TEXT);
            return 0;
        }
    }
    QApplication app(argc, argv);
    std::fprintf(stderr, "morvik: opening a station is not available yet; try --version\n");
    return 1;
}
