// The picture's size dialog.
#include "objects/picture/picture.h"

int qPicture::editProperties(void*) { return 0; }
