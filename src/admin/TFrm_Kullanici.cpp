#include "TFrm_Kullanici.h"
