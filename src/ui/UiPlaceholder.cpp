// The shell's windows are added beside this file.
