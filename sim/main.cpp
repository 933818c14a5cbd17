#include <cstdio>

int main()
{
    std::fprintf(stderr, "kalvento-sim: noch nicht gebaut\n");
    return 2;
}
