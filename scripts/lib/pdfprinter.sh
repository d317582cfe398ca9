# The files of the CUPS PDF printers (scripts/start-cups). Sourced.

pdf_folder=/var/spool/cups-pdf/out

# The numbers of the jobs CUPS holds or has held for the printer $1.
printer_jobs() {
  lpstat -W all -o "$1" 2>/dev/null | sed -n "s/^$1-\([0-9]*\) .*/\1/p"
}

# The PDF of the job numbered $2 with the title $1: job 42 titled
# "Trevalex copy" lands as Trevalex_copy-job_42.pdf.
job_pdf() {
  echo "$pdf_folder/${1// /_}-job_$2.pdf"
}
