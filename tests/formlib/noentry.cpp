// A library that is no decryption library: it lacks "_TolkDecrypt". The
// decryption tests put it in the place of TolkDEnc.dll.
extern "C" __declspec(dllexport) int __cdecl SomethingElse() { return 0; }
