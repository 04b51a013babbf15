#include "Corvel/Runtime/RuntimeIdentifiers.h"

namespace Corvel {
namespace Runtime {

// Constant-initialised, so every static initializer can read it.
char const* const kRuntimeIdentifiers[kRuntimeIdentifierCount] = {
    "{D8677D56-C42F-4831-BB39-F0F1036244A9}", // 0: IDynamicObject
    "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}", // 1: float
    "{78341601-E4A6-4c98-88F4-79B2619C9AE1}", // 2: double
    "{3D11DCDA-619C-4c63-A566-527B32603438}",
    "{5F2EE21E-8567-4bd1-8775-4D11BF81D15E}",
    "{48317915-FFB3-43b3-BE98-21A9441D79C3}", // 5: char
    "{A96B382D-2DC3-43b7-81EA-659C058052E3}",
    "{A898C9B1-23FF-4e0f-B553-1C42BB381B19}",
    "{E92FC8A6-9D03-477b-A398-00C2F51CED99}",
    "{6E9BB86C-F5DD-4a4e-BEC5-1085271310E1}",
    "{BA2F0DD1-981B-4e8f-B591-D73382EBE196}",
    "{F0CDC7F7-652A-4060-9F5C-0F90E981AE6E}",
    "{0F264C9C-BBCC-4ae1-839A-F8BD15EEC075}",
    "{5F2EE21E-8567-4bd1-8775-4D11BF81D15E}", // 13: same text as entry 4
    "{CBB2F3DB-5FBB-4e6c-A371-58431A03953D}",
    "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}", // 15: text data
    "{2733C1C6-A8B6-4b33-9705-3E531A47E993}",
    "{DA1D5872-B240-47a7-B673-13255E112184}",
    "{99E4F6D8-436A-43f2-A427-80D5CB6EDAC2}",
};

} // namespace Runtime
} // namespace Corvel
