#include "TFrm_Firma_Tanimlari.h"
