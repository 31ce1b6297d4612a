zav_fuzz(zav_project_open LIBS environment)
