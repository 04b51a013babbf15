#pragma once
// The mid/side decoder is declared with the encoder.
#include "PluginsFilters/TolvaneMixer/CMSEncoder.h"
