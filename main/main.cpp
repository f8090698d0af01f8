#include "main/entry.h"

int main(int argc, char** argv)
{
    return vezmora::entry::runProgram(argc, argv);
}
