" Files of statements and questions for mirvak: *.mirvak.
autocmd BufRead,BufNewFile *.mirvak setfiletype mirvak
