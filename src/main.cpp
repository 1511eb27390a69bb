#include "app/lumoapplication.h"

int main(int argc, char **argv)
{
    LumoApplication application(argc, argv);
    return application.run();
}
