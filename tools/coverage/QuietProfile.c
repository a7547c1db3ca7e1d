// Linked into every program of the coverage build but the game's own three: defining the symbol
// keeps the profile runtime's start-up (and so its write at exit) out, so a test or a tool that
// calls the game's code leaves no counts of its own.
int __llvm_profile_runtime = 0;
