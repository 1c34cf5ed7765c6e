#include "app/CGemmaryDoc.h"
