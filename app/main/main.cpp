// The executable: pelmor [FILE]. The file named on the command line opens
// in a program window; the programs open at the last exit open again.
#include "app/frame/mainframe.h"
#include "kit/system/application.h"
#include "kit/system/filenames.h"

int main(int argc, char** argv) {
    kit::failWritesPastFileSizeLimit();
    kit::Application app(argc, argv);
    return appMain(commandLineOf(argc, argv));
}
