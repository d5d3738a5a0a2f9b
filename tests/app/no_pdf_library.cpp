// Built as a library named like the PDF library that has none of its
// functions: the GUI tests put it first on the library path to see the
// program do without.
extern "C" {
extern const int vidrana_no_pdf_library;
const int vidrana_no_pdf_library = 0;
}
