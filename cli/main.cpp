#include <cstdio>

int main()
{
    std::fprintf(stderr, "kalvento-cli: noch nicht gebaut\n");
    return 2;
}
