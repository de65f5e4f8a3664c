#include "PasswordEncoding.h"
