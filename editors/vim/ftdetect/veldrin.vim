" Veldrin sources: NAME.VLD, in any letter case (d.vld, D.VLD, d.vLd).
autocmd BufRead,BufNewFile *.[vV][lL][dD] setfiletype veldrin
