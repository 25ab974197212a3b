" Veldrin sources: NAME.VLD, in any letter case.
autocmd BufRead,BufNewFile *.vld,*.VLD,*.Vld setfiletype veldrin
